#pragma once

// The chart of the monitor window: a black picture whose drawing persists across repaints,
// addressed in twips (one sample per twip across), with a white vertical cursor line drawn
// over the stored drawing.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPolygonF>
#include <QWidget>
#include <functional>

namespace ktrf {

// The 16-colour palette, entries 0 (black) to 15 (white); other numbers give black.
QColor PaletteColor(int entry);

class ChartPicture final : public QWidget {
public:
    static constexpr int kWidthTwips = 12855;
    static constexpr int kHeightTwips = 4935;

    explicit ChartPicture(QWidget* parent = nullptr);

    // The drawing area in its own unit, the twip.
    int ScaleWidth() const { return kWidthTwips; }
    int ScaleHeight() const { return kHeightTwips; }

    // Clears the drawing to the background.
    void Cls();
    void DrawDottedLine(const QLineF& twips, const QColor& color);
    void DrawPolyline(const QPolygonF& twips, const QColor& color);

    // The cursor line Line1, at x in twips.
    void MoveCursorLine(double x);
    double CursorLineX() const { return cursorX_; }

    // The stored drawing, without the cursor.
    const QImage& Drawing() const { return image_; }

    // Called on every mouse move over the chart with the button and shift states and the
    // position in twips.
    std::function<void(int button, int shift, double x, double y)> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPointF ToPixels(const QPointF& twips) const;

    QImage image_;
    double cursorX_ = 0;
};

} // namespace ktrf

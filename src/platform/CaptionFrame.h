#pragma once

// The toolkit's captioned frame as the windows were laid out for: its top line runs through
// the middle of the caption and is broken where the caption stands, so a child placed just
// under the caption (16 px down, as the layouts put headings) sits inside the frame. Qt's own
// group boxes draw the caption above the frame and the line a whole caption lower, through
// such a child.

#include <QGroupBox>

namespace ktrf::platform {

class CaptionFrame : public QGroupBox {
public:
    explicit CaptionFrame(QWidget* parent = nullptr);
    CaptionFrame(const QString& title, QWidget* parent = nullptr);

    // Where the caption's text is drawn; empty without a caption.
    QRect CaptionRect() const;
    // The rectangle the border runs along, kBorderWidth pixels wide on its inside.
    QRect BorderRect() const;
    // Every pixel the border and the caption may paint, in the frame's coordinates.
    QRegion InkRegion() const;

    static constexpr int kBorderWidth = 2;
    // Where a frame without a caption has its top line: where the windows have always had it.
    static constexpr int kBareTop = 4;
    static constexpr int kCaptionIndent = 8;
    static constexpr int kCaptionGap = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ktrf::platform

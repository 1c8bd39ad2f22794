#pragma once

// Pictures of a window's parts at a scale of the screen, in the window's own device pixels: a
// part drawn alone lands on the same part of a device pixel as it does in the window, so that
// what the checks see of it is what the screen shows at 125 %, 150 % or 175 %.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace ktrf::testsupport {

// The scale a check works at: `scale` when given, else the window's own.
double ScaleOf(const QWidget& window, double scale);

// The whole window as the screen shows it.
QImage DrawnWindow(const QWidget& window, double scale);

struct DrawnPart {
    QImage image;
    // Pixel (x, y) of the picture is the window's device pixel (x, y) + origin.
    QPoint origin;
    // The part's rectangle in the window's device pixels, before rounding.
    QRectF exact;
    // Where `rect` (in the part's own coordinates) lies in the picture, rounded as Qt rounds
    // a widget's edges.
    QRect In(const QRect& rect, double scale) const;
};

// `part` drawn alone where it stands in `window`, on `ground`, with `flags`; only `source` of
// it (its own coordinates) when that is not empty.
DrawnPart DrawnAlone(const QWidget& part, const QWidget& window, double scale, QColor ground,
                     QWidget::RenderFlags flags, const QRegion& source = QRegion(),
                     QImage::Format format = QImage::Format_RGB32);

// Where `rect` of `part` lies in the window's device pixels, rounded as Qt rounds.
QRect InWindow(const QWidget& part, const QWidget& window, const QRect& rect, double scale);

} // namespace ktrf::testsupport

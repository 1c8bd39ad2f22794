#pragma once

// A line one pixel wide is one pixel of the screen, whatever the scale. Windows are laid out
// in logical pixels; at 125 %, 150 % or 175 % a logical pixel is 1.25, 1.5 or 1.75 pixels of
// the screen, and a line drawn along a logical edge lands between them: the toolkit then keeps
// it in one row, doubles it or drops it, depending on where its widget happens to stand. The
// frames and borders that must look closed are drawn here instead, in whole device pixels.

#include <QRect>
#include <QRegion>
#include <QTransform>

class QColor;
class QPainter;
class QRectF;

namespace ktrf::platform {

class DevicePixels {
public:
    // Reads where `painter` draws now: its widget's place in the window and the scale.
    explicit DevicePixels(const QPainter& painter);

    // The device pixels a logical rectangle covers, its edges rounded as the toolkit rounds a
    // widget's own edges, so that what is snapped here stays inside its widget.
    QRect Snap(const QRectF& logical) const;
    QRegion Snap(const QRegion& logical) const;

    // How many device pixels one logical pixel's line takes: whole pixels, never fewer than
    // one, never more than the logical pixel holds (so a line stays inside its logical edge).
    int LineWidth() const { return lineWidth_; }

    // Fills the lines along the inside of `device`, `width` pixels each, with `painter` drawing
    // in device pixels (InDevicePixels): the top and left ones in `topLeft`, the bottom and
    // right ones in `bottomRight`. The bottom-left and top-right corners go to the latter, as
    // in Qt's own shaded panels.
    static void FillLines(QPainter& painter, const QRect& device, int width, const QColor& topLeft,
                          const QColor& bottomRight);

private:
    QTransform toDevice_;
    int lineWidth_ = 1;
};

// While it lives, the painter draws in device pixels: a rectangle filled is exactly the pixels
// it names. The clip set before stays; one set meanwhile is in device pixels.
class InDevicePixels {
public:
    explicit InDevicePixels(QPainter& painter);
    ~InDevicePixels();
    InDevicePixels(const InDevicePixels&) = delete;
    InDevicePixels& operator=(const InDevicePixels&) = delete;

private:
    QPainter& painter_;
};

} // namespace ktrf::platform

#pragma once

// The application's style, with the borders that Qt's Fusion style draws one logical pixel wide
// around lists, views and framed panels put on whole device pixels. At 125 %, 150 % or 175 %
// Fusion draws them between device pixels, and where a list's inside begins on the next one they
// are lost: a list or a value field open on one side or more. Text boxes, drop-down lists,
// buttons and progress bars keep Fusion's own drawing, which holds at every scale.

#include <QProxyStyle>

namespace ktrf::platform {

class FrameStyle final : public QProxyStyle {
public:
    // Over the style Qt would use anyway; only a Fusion base has its borders redrawn.
    FrameStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    bool redraws_ = false;
};

// Makes FrameStyle the application's style (the application object must exist).
void UseFrameStyle();

} // namespace ktrf::platform

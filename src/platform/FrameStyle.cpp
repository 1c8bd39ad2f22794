#include "platform/FrameStyle.h"

#include "platform/DevicePixels.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace ktrf::platform {

namespace {

// Fusion's colour for a framed view's border: its outline, a shade lighter.
QColor ViewBorder(const QPalette& palette) {
    return palette.window().color().darker(140).lighter(108);
}

// A ring of `lines` lines along the inside of `rect`, each as wide as a logical pixel's line
// is in device pixels: the top and left ones in `topLeft`, the bottom and right ones in
// `bottomRight`. Each corner goes to the colour that Qt's own drawing gives it: the bottom-left
// and top-right ones to the bottom and right lines.
void DrawRing(QPainter& painter, const QRect& rect, int lines, const QColor& topLeft,
              const QColor& bottomRight) {
    const DevicePixels grid(painter);
    QRect d = grid.Snap(QRectF(rect));
    const int t = grid.LineWidth();
    const InDevicePixels device(painter);
    for (int i = 0; i < lines && d.width() >= 2 * t && d.height() >= 2 * t; ++i) {
        DevicePixels::FillLines(painter, d, t, topLeft, bottomRight);
        d.adjust(t, t, -t, -t);
    }
}

} // namespace

FrameStyle::FrameStyle() {
    // Another style (a desktop's own) draws its borders its own way, and is left to it.
    redraws_ = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

void FrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    // A drop-down list's popup draws its border as a menu's; only framed views and panels.
    if (redraws_ && element == PE_Frame && painter != nullptr &&
        (widget == nullptr || !widget->inherits("QComboBoxPrivateContainer"))) {
        const QColor border = ViewBorder(option->palette);
        DrawRing(*painter, option->rect, 1, border, border);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void FrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (redraws_ && element == CE_ShapedFrame && frame != nullptr && painter != nullptr &&
        frame->frameShape == QFrame::Panel && frame->lineWidth > 0 &&
        (frame->state & (State_Sunken | State_Raised))) {
        // A shaded panel: the shadow above and left, the light below and right when sunken.
        const bool sunken = frame->state & State_Sunken;
        const QColor shade = frame->palette.dark().color();
        const QColor light = frame->palette.light().color();
        DrawRing(*painter, frame->rect, frame->lineWidth, sunken ? shade : light,
                 sunken ? light : shade);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void UseFrameStyle() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::setStyle(new FrameStyle());
    }
}

} // namespace ktrf::platform

#include "platform/DevicePixels.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <algorithm>
#include <cmath>

namespace ktrf::platform {

DevicePixels::DevicePixels(const QPainter& painter) : toDevice_(painter.deviceTransform()) {
    // A widget is only ever scaled and moved, never turned.
    const qreal scale = std::min(std::abs(toDevice_.m11()), std::abs(toDevice_.m22()));
    // 1.999... is 2: the scale comes from a division.
    lineWidth_ = std::max(1, static_cast<int>(std::floor(scale + 1e-6)));
}

QRect DevicePixels::Snap(const QRectF& logical) const {
    // Corner by corner, as the toolkit maps a widget's rectangle to the screen: mapping the
    // size apart can round the other way at a half pixel.
    const QPoint topLeft = toDevice_.map(logical.topLeft()).toPoint();
    const QPoint bottomRight = toDevice_.map(logical.bottomRight()).toPoint();
    return QRect(topLeft, bottomRight - QPoint(1, 1)).normalized();
}

QRegion DevicePixels::Snap(const QRegion& logical) const {
    QRegion device;
    for (const QRect& r : logical) {
        device += Snap(QRectF(r));
    }
    return device;
}

void DevicePixels::FillLines(QPainter& painter, const QRect& device, int width,
                             const QColor& topLeft, const QColor& bottomRight) {
    const QRect& d = device;
    const int t = width;
    painter.fillRect(QRect(d.left(), d.top(), d.width() - t, t), topLeft);
    painter.fillRect(QRect(d.left(), d.top(), t, d.height() - t), topLeft);
    painter.fillRect(QRect(d.left(), d.bottom() + 1 - t, d.width(), t), bottomRight);
    painter.fillRect(QRect(d.right() + 1 - t, d.top(), t, d.height() - t), bottomRight);
}

InDevicePixels::InDevicePixels(QPainter& painter) : painter_(painter) {
    painter_.save();
    // deviceTransform() is the world transform followed by the device's own (the widget's
    // offset in its window, the scale): undo the latter and nothing is left.
    painter_.setWorldTransform(painter_.deviceTransform().inverted() * painter_.worldTransform());
}

InDevicePixels::~InDevicePixels() {
    painter_.restore();
}

} // namespace ktrf::platform

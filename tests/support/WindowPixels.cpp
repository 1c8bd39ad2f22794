#include "support/WindowPixels.h"

#include <QPainter>
#include <cmath>

namespace ktrf::testsupport {

namespace {

QRect Rounded(const QRectF& r) {
    return QRect(r.topLeft().toPoint(), r.bottomRight().toPoint() - QPoint(1, 1));
}

QRectF Scaled(const QRect& r, QPointF at, double scale) {
    return QRectF(at.x() + r.x() * scale, at.y() + r.y() * scale, r.width() * scale,
                  r.height() * scale);
}

} // namespace

double ScaleOf(const QWidget& window, double scale) {
    return scale > 0 ? scale : window.devicePixelRatioF();
}

QImage DrawnWindow(const QWidget& window, double scale) {
    QImage image(int(std::ceil(window.width() * scale)), int(std::ceil(window.height() * scale)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(window.palette().color(window.backgroundRole()));
    const_cast<QWidget&>(window).render(&image);
    image.setDevicePixelRatio(1);
    return image;
}

QRect DrawnPart::In(const QRect& rect, double scale) const {
    return Rounded(Scaled(rect, exact.topLeft(), scale)).translated(-origin);
}

DrawnPart DrawnAlone(const QWidget& part, const QWidget& window, double scale, QColor ground,
                     QWidget::RenderFlags flags, const QRegion& source, QImage::Format format) {
    constexpr int kMargin = 2;
    const QPoint at = part.mapTo(&window, QPoint(0, 0));
    // The picture starts at a logical place that is a whole device pixel too, so that the part
    // is moved by whole logical pixels, as in its window, and lands on the same fraction of a
    // device pixel exactly: a move by a fraction would round a half pixel the other way.
    int whole = 1;
    while (whole < 64 && std::abs(whole * scale - std::round(whole * scale)) > 1e-9) {
        ++whole;
    }
    const auto startOf = [&](int logical) {
        return int(std::floor((logical - kMargin) / double(whole))) * whole;
    };
    const QPoint start(startOf(at.x()), startOf(at.y()));
    DrawnPart drawn;
    drawn.exact = Scaled(part.rect(), QPointF(at.x() * scale, at.y() * scale), scale);
    drawn.origin = QPoint(int(std::lround(start.x() * scale)), int(std::lround(start.y() * scale)));
    drawn.image = QImage(int(std::ceil(drawn.exact.right())) - drawn.origin.x() + kMargin,
                         int(std::ceil(drawn.exact.bottom())) - drawn.origin.y() + kMargin, format);
    drawn.image.fill(ground);
    drawn.image.setDevicePixelRatio(scale);
    {
        QPainter painter(&drawn.image);
        painter.translate(at - start);
        const_cast<QWidget&>(part).render(&painter, QPoint(), source, flags);
    }
    drawn.image.setDevicePixelRatio(1);
    return drawn;
}

QRect InWindow(const QWidget& part, const QWidget& window, const QRect& rect, double scale) {
    const QPoint at = part.mapTo(&window, QPoint(0, 0));
    return Rounded(Scaled(rect, QPointF(at.x() * scale, at.y() * scale), scale));
}

} // namespace ktrf::testsupport

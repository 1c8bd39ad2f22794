#include "monitor/ChartPicture.h"

#include "common/Twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>
#include <cmath>

namespace ktrf {

QColor PaletteColor(int entry) {
    static const std::array<QRgb, 16> kPalette{
        qRgb(0, 0, 0),       qRgb(0, 0, 128),   qRgb(0, 128, 0),   qRgb(0, 128, 128),
        qRgb(128, 0, 0),     qRgb(128, 0, 128), qRgb(128, 128, 0), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
        qRgb(255, 0, 0),     qRgb(255, 0, 255), qRgb(255, 255, 0), qRgb(255, 255, 255)};
    if (entry < 0 || entry >= 16) {
        return QColor(Qt::black);
    }
    return QColor(kPalette[static_cast<std::size_t>(entry)]);
}

ChartPicture::ChartPicture(QWidget* parent)
    : QWidget(parent),
      image_(TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips), QImage::Format_RGB32) {
    setFixedSize(image_.size());
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    Cls();
}

QPointF ChartPicture::ToPixels(const QPointF& twips) const {
    // Down the chart, the bottom edge (H) is the last row of pixels, as the top edge is the
    // first: a value on the lower end of the scale is drawn on the picture, not a row below.
    return {twips.x() * image_.width() / kWidthTwips,
            twips.y() * (image_.height() - 1) / kHeightTwips};
}

void ChartPicture::Cls() {
    image_.fill(Qt::black);
    update();
}

void ChartPicture::DrawDottedLine(const QLineF& twips, const QColor& color) {
    QPainter painter(&image_);
    QPen pen(color, 0, Qt::DotLine); // a cosmetic pen: one pixel wide at any scale
    painter.setPen(pen);
    painter.drawLine(QLineF(ToPixels(twips.p1()), ToPixels(twips.p2())));
    update();
}

void ChartPicture::DrawPolyline(const QPolygonF& twips, const QColor& color) {
    if (twips.size() < 2) {
        return;
    }
    QPolygonF pixels;
    pixels.reserve(twips.size());
    for (const QPointF& p : twips) {
        pixels << ToPixels(p);
    }
    QPainter painter(&image_);
    painter.setPen(QPen(color, 0, Qt::SolidLine));
    painter.drawPolyline(pixels);
    update();
}

void ChartPicture::MoveCursorLine(double x) {
    cursorX_ = x;
    update();
}

void ChartPicture::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), image_, event->rect());
    const double x = ToPixels({cursorX_, 0}).x();
    painter.setPen(QPen(Qt::white, 0));
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void ChartPicture::mouseMoveEvent(QMouseEvent* event) {
    if (!onMouseMove) {
        return;
    }
    const QPointF p = event->position();
    // Back to twips, whole ones: the readout names the sample under the pointer.
    const double x = std::round(p.x() * kWidthTwips / image_.width());
    const double y = std::round(p.y() * kHeightTwips / (image_.height() - 1));
    int shift = 0;
    if (event->modifiers() & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        shift |= 2;
    }
    if (event->modifiers() & Qt::AltModifier) {
        shift |= 4;
    }
    int button = 0;
    if (event->buttons() & Qt::LeftButton) {
        button |= 1;
    }
    if (event->buttons() & Qt::RightButton) {
        button |= 2;
    }
    if (event->buttons() & Qt::MiddleButton) {
        button |= 4;
    }
    onMouseMove(button, shift, x, y);
}

} // namespace ktrf

#include "search/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace ktrf {

namespace {

// A five-pointed star of outer radius r around c with its first point in direction `angle`
// (radians, y downwards).
QPolygonF Star(QPointF c, double r, double angle) {
    const double inner = r * std::sin(std::numbers::pi / 10) / std::sin(7 * std::numbers::pi / 10);
    QPolygonF star;
    for (int k = 0; k < 10; ++k) {
        const double a = angle + k * std::numbers::pi / 5;
        const double radius = (k % 2 == 0) ? r : inner;
        star << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
    }
    return star;
}

QPixmap Blank(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    return pixmap;
}

} // namespace

QPixmap ChineseFlagPicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 30 x 20 grid: a large star in the upper hoist and four small ones in an arc,
    // each small star pointing at the large one's centre.
    p.scale(size.width() / 30.0, size.height() / 20.0);
    p.fillRect(QRectF(0, 0, 30, 20), QColor(0xDE, 0x29, 0x10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xDE, 0x00));
    const QPointF big(5, 5);
    p.drawPolygon(Star(big, 3, -std::numbers::pi / 2));
    for (const QPointF c : {QPointF(10, 2), QPointF(12, 4), QPointF(12, 7), QPointF(10, 9)}) {
        p.drawPolygon(Star(c, 1, std::atan2(big.y() - c.y(), big.x() - c.x())));
    }
    return pixmap;
}

QPixmap UnionFlagPicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 60 x 30 grid and stretched to the picture.
    p.scale(size.width() / 60.0, size.height() / 30.0);
    const QColor blue(0x01, 0x21, 0x69);
    const QColor red(0xC8, 0x10, 0x2E);
    p.fillRect(QRectF(0, 0, 60, 30), blue);

    QPainterPath diagonals;
    diagonals.moveTo(0, 0);
    diagonals.lineTo(60, 30);
    diagonals.moveTo(60, 0);
    diagonals.lineTo(0, 30);
    p.strokePath(diagonals, QPen(Qt::white, 6));

    // The red diagonals lie off-centre in their white bands, turned about the middle.
    QPainterPath turn;
    turn.addPolygon(QPolygonF({{30, 15}, {60, 15}, {60, 30}}));
    turn.addPolygon(QPolygonF({{30, 15}, {30, 30}, {0, 30}}));
    turn.addPolygon(QPolygonF({{30, 15}, {0, 15}, {0, 0}}));
    turn.addPolygon(QPolygonF({{30, 15}, {30, 0}, {60, 0}}));
    p.save();
    p.setClipPath(turn);
    p.strokePath(diagonals, QPen(red, 4));
    p.restore();

    QPainterPath cross;
    cross.moveTo(30, 0);
    cross.lineTo(30, 30);
    cross.moveTo(0, 15);
    cross.lineTo(60, 15);
    p.strokePath(cross, QPen(Qt::white, 10, Qt::SolidLine, Qt::FlatCap));
    p.strokePath(cross, QPen(red, 6, Qt::SolidLine, Qt::FlatCap));
    return pixmap;
}

QPixmap PlaceholderPicture(QSize size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    p.fillRect(QRectF(0, 0, w, h), QColor(0xEE, 0xEE, 0xEE));
    p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    // A plain "picture" sign: a sun over two hills.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xC8, 0xC8));
    p.drawEllipse(QPointF(w * 0.68, h * 0.32), w * 0.09, w * 0.09);
    p.drawPolygon(QPolygonF({{w * 0.12, h * 0.80},
                             {w * 0.38, h * 0.42},
                             {w * 0.58, h * 0.66},
                             {w * 0.70, h * 0.54},
                             {w * 0.88, h * 0.80}}));
    return pixmap;
}

} // namespace ktrf

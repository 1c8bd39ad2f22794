#include "search/Pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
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

QPixmap EmblemPicture(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 100 x 100 grid, scaled alike both ways and centred in the picture: a
    // thermometer standing on a serial line's pulses over the program's name, on a tile.
    const double unit = std::min(size.width(), size.height()) / 100.0;
    p.translate((size.width() - 100 * unit) / 2, (size.height() - 100 * unit) / 2);
    p.scale(unit, unit);

    const QColor tile(0x1F, 0x4E, 0x6E);
    const QColor line(0x86, 0xC5, 0xE6);
    const QColor glass(Qt::white);
    const QColor mercury(0xF0, 0x5A, 0x28);

    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1, 1, 98, 98), 16, 16);

    // The pulses run behind the thermometer; its outline in the tile's colour parts them from
    // the glass.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(line, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolyline(
        QPolygonF({{9, 38}, {17, 38}, {17, 27}, {26, 27}, {26, 38}, {35, 38}, {35, 27}, {44, 27}}));
    p.drawPolyline(QPolygonF(
        {{56, 27}, {65, 27}, {65, 38}, {74, 38}, {74, 27}, {83, 27}, {83, 38}, {91, 38}}));

    QPainterPath stem;
    stem.addRoundedRect(QRectF(43.5, 9, 13, 50), 6.5, 6.5);
    QPainterPath bulb;
    bulb.addEllipse(QPointF(50, 60), 11, 11);
    const QPainterPath thermometer = stem.united(bulb);
    p.strokePath(thermometer, QPen(tile, 6));
    p.fillPath(thermometer, glass);
    QPainterPath column;
    column.addRoundedRect(QRectF(47.5, 29, 5, 31), 2.5, 2.5);
    QPainterPath reservoir;
    reservoir.addEllipse(QPointF(50, 60), 7, 7);
    p.fillPath(column.united(reservoir), mercury);

    // The name as single strokes, so that it looks the same whatever fonts are installed.
    QPainterPath name;
    const double top = 77;
    const double mid = 84;
    const double bottom = 91;
    const double w = 10;
    double x = 22.5;
    // K
    name.moveTo(x, top);
    name.lineTo(x, bottom);
    name.moveTo(x + w, top);
    name.lineTo(x + 1, mid + 0.5);
    name.moveTo(x + 3.5, mid - 1.5);
    name.lineTo(x + w, bottom);
    x += w + 5;
    // T
    name.moveTo(x, top);
    name.lineTo(x + w, top);
    name.moveTo(x + w / 2, top);
    name.lineTo(x + w / 2, bottom);
    x += w + 5;
    // R
    name.moveTo(x, bottom);
    name.lineTo(x, top);
    name.lineTo(x + w - 3.5, top);
    name.arcTo(QRectF(x + w - 7, top, 7, mid - top), 90, -180);
    name.lineTo(x, mid);
    name.moveTo(x + w / 2, mid);
    name.lineTo(x + w, bottom);
    x += w + 5;
    // F
    name.moveTo(x + w, top);
    name.lineTo(x, top);
    name.lineTo(x, bottom);
    name.moveTo(x, mid);
    name.lineTo(x + w - 2, mid);
    p.strokePath(name, QPen(glass, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    return pixmap;
}

} // namespace ktrf

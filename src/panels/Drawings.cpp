/*
 * Draws pictures by name: PaintDrawing tries the command-button icons of this file first, then the
 * output and K4210 diagrams, and the first look that knows the name paints it. Each icon is a
 * fixed set of shapes on a 16 x 16 grid that Grid centres and scales into the target rectangle.
 */
#include "panels/Drawings.h"

#include <QPainterPath>
#include <QPolygonF>

namespace ktrf {

namespace {

// The four command-button icons, drawn on a 16 x 16 grid scaled to the rectangle.
void Grid(QPainter& painter, const QRect& rect) {
    // The square side is the shorter edge, centred along the longer one. Example: a 40 x 24
    // rectangle gives side 24, an x offset of 8 and a scale of 1.5.
    const qreal side = std::min(rect.width(), rect.height());
    painter.translate(rect.x() + (rect.width() - side) / 2.0,
                      rect.y() + (rect.height() - side) / 2.0);
    painter.scale(side / 16.0, side / 16.0);
}

void PaintOpen(QPainter& p) {
    // A folder, its flap open.
    p.setPen(QPen(QColor(140, 100, 20), 0.8));
    p.setBrush(QColor(235, 190, 80));
    p.drawPolygon(
        QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}));
    // The front flap is drawn after the folder's back so it covers it.
    p.setBrush(QColor(250, 215, 120));
    p.drawPolygon(QPolygonF({{3.5, 7.5}, {15.5, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
}

void PaintSave(QPainter& p) {
    // A diskette.
    p.setPen(QPen(QColor(30, 50, 110), 0.8));
    p.setBrush(QColor(60, 100, 190));
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setBrush(QColor(235, 240, 250));
    p.drawRect(QRectF(4, 1.5, 8, 5));
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(3.5, 9, 9, 5.5));
    // The shutter slot reuses the body colour, painted over the label.
    p.setBrush(QColor(60, 100, 190));
    p.drawRect(QRectF(9, 2.5, 2, 3));
}

void PaintDownload(QPainter& p) {
    // An arrow down into a module.
    p.setPen(QPen(QColor(20, 90, 40), 0.8));
    p.setBrush(QColor(60, 170, 80));
    p.drawPolygon(QPolygonF({{6, 1}, {10, 1}, {10, 6}, {13, 6}, {8, 10.5}, {3, 6}, {6, 6}}));
    p.setPen(QPen(QColor(60, 60, 60), 0.8));
    p.setBrush(QColor(180, 180, 180));
    p.drawRect(QRectF(1.5, 11.5, 13, 3));
    p.setBrush(QColor(40, 200, 60));
    p.drawEllipse(QPointF(12.5, 13), 0.8, 0.8);
}

void PaintExit(QPainter& p) {
    // A door with an arrow leaving it.
    p.setPen(QPen(QColor(90, 60, 30), 0.8));
    p.setBrush(QColor(170, 120, 70));
    p.drawRect(QRectF(2.5, 1.5, 7, 13));
    p.setBrush(QColor(240, 220, 120));
    p.drawEllipse(QPointF(8, 8), 0.7, 0.7);
    p.setPen(QPen(QColor(180, 40, 30), 0.8));
    p.setBrush(QColor(220, 60, 40));
    p.drawPolygon(
        QPolygonF({{9, 6.5}, {12, 6.5}, {12, 4.5}, {15.5, 8}, {12, 11.5}, {12, 9.5}, {9, 9.5}}));
}

bool PaintCommandIcon(std::string_view name, QPainter& painter, const QRect& rect) {
    void (*paint)(QPainter&) = nullptr;
    if (name == "IconOpen") {
        paint = PaintOpen;
    } else if (name == "IconSave") {
        paint = PaintSave;
    } else if (name == "IconDownload") {
        paint = PaintDownload;
    } else if (name == "IconExit") {
        paint = PaintExit;
    } else {
        return false;
    }
    // save and restore keep the grid transform and antialiasing from leaking into the caller's
    // painter; an unknown name returns before either, leaving the painter untouched.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Grid(painter, rect);
    paint(painter);
    painter.restore();
    return true;
}

} // namespace

bool PaintDrawing(std::string_view name, QPainter& painter, const QRect& rect) {
    // Short-circuits: false only when none of the three knows the name.
    return PaintCommandIcon(name, painter, rect) || PaintOutputDrawing(name, painter, rect) ||
           PaintK4210Drawing(name, painter, rect);
}

} // namespace ktrf

#include "panels/Drawings.h"

namespace ktrf {

bool PaintDrawing(std::string_view name, QPainter& painter, const QRect& rect) {
    return PaintOutputDrawing(name, painter, rect) || PaintK4210Drawing(name, painter, rect);
}

} // namespace ktrf

#include "panels/Drawings.h"

namespace ktrf {

bool PaintOutputDrawing(std::string_view, QPainter&, const QRect&) {
    return false;
}

} // namespace ktrf

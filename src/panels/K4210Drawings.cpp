#include "panels/Drawings.h"

namespace ktrf {

bool PaintK4210Drawing(std::string_view, QPainter&, const QRect&) {
    return false;
}

} // namespace ktrf

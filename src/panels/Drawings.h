#pragma once

// The pictures of the parameter windows are drawn by the program itself, named in the design
// tables. Each family's look lives in its own file.

#include <QPainter>
#include <QRect>
#include <string_view>

namespace ktrf {

// Draws the picture `name` to fill `rect`; false for a name no look knows.
bool PaintDrawing(std::string_view name, QPainter& painter, const QRect& rect);

// The output switch diagram of the V3238 and V3165 windows.
bool PaintOutputDrawing(std::string_view name, QPainter& painter, const QRect& rect);
// The switch diagrams of the K4210 window.
bool PaintK4210Drawing(std::string_view name, QPainter& painter, const QRect& rect);

} // namespace ktrf

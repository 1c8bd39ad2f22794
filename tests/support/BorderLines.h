#pragma once

// Whether every frame and box of a window is closed, side by side, at a scale of the screen:
// what a desktop at 125 %, 150 % or 175 % shows. A line one logical pixel wide falls between
// device pixels there and may be lost, doubled or stepped, depending on where its widget
// stands; it shows as a box open on one side.

#include <QStringList>

class QWidget;

namespace ktrf::testsupport {

// Frames (group boxes) and boxes with a border (text boxes, drop-down lists, buttons, progress
// bars, lists and other framed views, framed labels) shown now in `window`, each drawn alone
// where it stands in the window, at `scale` (0: the window's own), whose sides are not each
// one straight line: somewhere along a side the outermost line is missing or is of the other
// kind (light where it is dark at 1x), or it steps in or out, or (a frame's groove, drawn by
// the program) it changes its width; a box's line may run into what it holds, as a progress
// bar's chunk. Where the side has no line at 1x (a caption, a label on the line, the rounded
// corners) is let be.
// One line per side; empty when every side is whole.
QStringList OpenBorders(const QWidget& window, double scale = 0);

} // namespace ktrf::testsupport

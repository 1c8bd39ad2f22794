#pragma once

// Where a frame's border or caption runs through the text of a label, check box or option
// button inside it: what the eye catches first in a window whose layout puts headings just
// under a frame's caption. Read off the frame's own pixels, so it holds whatever draws them.

#include <QStringList>

class QWidget;

namespace ktrf::testsupport {

enum class Shown { Now, Ever };

// One line per crossing, naming the frame, the child and the first pixel of the frame's ink
// in or right against the child's glyphs; empty when there is none. With Shown::Ever children
// hidden now count too (a window's other pages, another model's controls).
QStringList FrameTextCrossings(const QWidget& window, Shown which = Shown::Now, double scale = 0);

// Frames shown together whose parallel lines run beside one another a few pixels apart: one
// line that steps where two frames start level, or a line doubled where one frame lies over
// another. A frame's bottom and sides close inside its container's are the layout's box within
// a box and are let be. Read off each frame's own pixels. One line per pair; empty when there
// is none.
QStringList FrameLinesOutOfStep(const QWidget& window, double scale = 0);

// Boxes, lists and buttons shown now whose outermost rows or columns look otherwise in the
// window than they do drawn alone: something laid over them (an opaque frame) covers their
// border. One line per control; empty when there is none.
QStringList CoveredControlEdges(QWidget& window, double scale = 0);

// All four, for a window to look drawn by one hand: text crossed or touched by a frame's ink
// (children counted as `which` says), frames' lines out of step, boxes' borders covered, and
// frames or boxes not closed on every side (see BorderLines.h).
//
// Each check looks at the window at `scale` (0: the window's own, which QT_SCALE_FACTOR sets),
// in device pixels, as the screen shows it; what it reports of a place is in those pixels.
QStringList DrawingFaults(QWidget& window, Shown which = Shown::Now, double scale = 0);

} // namespace ktrf::testsupport

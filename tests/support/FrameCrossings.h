#pragma once

// Where a frame's border or caption runs through the text of a label, check box or option
// button inside it: what the eye catches first in a window whose layout puts headings just
// under a frame's caption. Read off the frame's own pixels, so it holds whatever draws them.

#include <QStringList>

class QWidget;

namespace ktrf::testsupport {

enum class Shown { Now, Ever };

// One line per crossing, naming the frame, the child and the first pixel of the frame's ink
// in the child's text; empty when there is none. With Shown::Ever children hidden now count
// too (a window's other pages, another model's controls).
QStringList FrameTextCrossings(const QWidget& window, Shown which = Shown::Now);

} // namespace ktrf::testsupport

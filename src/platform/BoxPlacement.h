#pragma once

class QWidget;

namespace ktrf::platform {

// Starts following which of the program's windows the user works in, for the rest of the run,
// so that even the first box knows the window it speaks for. Needs the application object;
// a second call does nothing.
void FollowActiveWindows();

// Makes `box` one that speaks for the window the user worked in last, for as long as the box
// lives. It belongs to no window of the program (any window may be closed and deleted under
// it while its loop runs), yet it stands above and centred on that window wherever the window
// manager puts it, and on its successor when that window goes.
void KeepOverItsWindow(QWidget& box);

} // namespace ktrf::platform

#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>

namespace ktrf::testsupport {

// What an X11 window manager was told and did, for the tests that run under one
// (scripts/under-window-manager.sh); elsewhere what Qt has. The offscreen platform has an X11
// interface too, without a connection: there is no window manager then.
bool UnderAWindowManager();

// Where the user sees a window with its frame: under a window manager as the X server has it
// (the window's place on the screen grown by the frame extents the window manager announced),
// elsewhere as Qt has it.
QRect FrameOnScreen(const QWidget& w);

// The window the window manager made the active one; 0 for none or without a window manager.
WId ActiveWindow();

// The window manager shows the window as one that asks for the user's attention.
bool AsksForAttention(const QWidget& w);

// The time of the last user action in the window, as the window manager was told: 0 for a
// window that is not to be given the keyboard when it is mapped; 1 when it was told none.
std::uint32_t UserTime(const QWidget& w);

} // namespace ktrf::testsupport

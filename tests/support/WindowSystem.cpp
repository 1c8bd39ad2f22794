/*
 * Answers the tests' questions about a window as an X11 window manager sees it, by reading window
 * properties and geometry over Qt's own xcb connection when the build defines KTRF_TEST_XCB and
 * the platform is xcb. Each query first calls X11(), which yields null on any other platform. In
 * that case it falls back to Qt's own geometry or to a fixed answer of 0, false or 1. Replies are
 * fetched synchronously and released with free, as xcb hands them out.
 */
#include "support/WindowSystem.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef KTRF_TEST_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

namespace ktrf::testsupport {

namespace {

// Frame as Qt has it: a widget keeps the frame it saw first, its native window the last one.
QRect QtFrame(const QWidget& w) {
    return w.windowHandle() != nullptr ? w.windowHandle()->frameGeometry() : w.frameGeometry();
}

#ifdef KTRF_TEST_XCB
xcb_connection_t* X11() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return nullptr;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    // The only_if_exists flag is 0, so the server creates the atom when it has none of that name;
    // a failed reply gives XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// A window's property of 32-bit items.
std::vector<std::uint32_t> Property(xcb_connection_t* x, xcb_window_t window, const char* name,
                                    xcb_atom_t type) {
    // The length 64 is counted in 32-bit units, so at most 64 items are read; a missing property
    // or data of any other format gives an empty vector.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, Atom(x, name), type, 0, 64), nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, so dividing by 4 gives the number of items.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

xcb_window_t Root(xcb_connection_t* x) {
    // The root window of the connection's first screen.
    return xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
}
#endif

} // namespace

bool UnderAWindowManager() {
#ifdef KTRF_TEST_XCB
    return X11() != nullptr;
#else
    return false;
#endif
}

QRect FrameOnScreen(const QWidget& w) {
#ifdef KTRF_TEST_XCB
    if (xcb_connection_t* x = X11()) {
        const auto window = static_cast<xcb_window_t>(w.winId());
        // The origin is translated to root coordinates because get_geometry gives a place relative
        // to the parent, which under a reparenting window manager is the frame rather than the
        // screen.
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            x, xcb_translate_coordinates(x, window, Root(x), 0, 0), nullptr);
        xcb_get_geometry_reply_t* size =
            xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
        QRect frame;
        // If either request fails, the result is an empty QRect, not Qt's frame.
        if (at != nullptr && size != nullptr) {
            frame = QRect(at->dst_x, at->dst_y, size->width, size->height);
            // left, right, top, bottom
            const auto extents = Property(x, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
            if (extents.size() == 4) {
                // Example: a window at (100, 50) of 400×300 with extents 2, 2, 30, 2 gives a frame
                // at (98, 20) of 404×332.
                frame.adjust(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                             static_cast<int>(extents[1]), static_cast<int>(extents[3]));
            }
        }
        std::free(at);
        std::free(size);
        return frame;
    }
#endif
    return QtFrame(w);
}

WId ActiveWindow() {
#ifdef KTRF_TEST_XCB
    if (xcb_connection_t* x = X11()) {
        const auto active = Property(x, Root(x), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        // The property holds one window id, so its first item is the answer.
        return active.empty() ? 0 : active.front();
    }
#endif
    return 0;
}

bool AsksForAttention(const QWidget& w) {
#ifdef KTRF_TEST_XCB
    if (xcb_connection_t* x = X11()) {
        const auto states =
            Property(x, static_cast<xcb_window_t>(w.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
        // The state atom is interned by name on every call and looked for among all the window's
        // states.
        return std::find(states.begin(), states.end(),
                         Atom(x, "_NET_WM_STATE_DEMANDS_ATTENTION")) != states.end();
    }
#endif
    (void)w;
    return false;
}

std::uint32_t UserTime(const QWidget& w) {
#ifdef KTRF_TEST_XCB
    if (xcb_connection_t* x = X11()) {
        auto window = static_cast<xcb_window_t>(w.winId());
        // Qt may keep the time on a window of its own, named on the window itself.
        if (const auto own = Property(x, window, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
            !own.empty()) {
            window = own.front();
        }
        const auto time = Property(x, window, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
        // An absent property gives 1, while an explicit 0 is passed through unchanged.
        return time.empty() ? 1 : time.front();
    }
#endif
    (void)w;
    return 1;
}

} // namespace ktrf::testsupport

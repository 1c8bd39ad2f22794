#include "search/FormErr.h"

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#ifdef KTRF_TEST_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#else
struct xcb_connection_t;
#endif

namespace ktrf {
namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool Until(const std::function<bool()>& done, int limitMs = 3000) {
    const QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Under an X11 window manager (the offscreen platform has an X11 interface too, unconnected).
xcb_connection_t* X11() {
#ifdef KTRF_TEST_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
            return x11->connection();
        }
    }
#endif
    return nullptr;
}

#ifdef KTRF_TEST_XCB
xcb_atom_t Atom(const char* name) {
    xcb_connection_t* x = X11();
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The values of a window's property of 32-bit items, as the window manager left them.
std::vector<std::uint32_t> Property(xcb_window_t window, const char* name, xcb_atom_t type) {
    xcb_connection_t* x = X11();
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, Atom(name), type, 0, 64), nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The window the window manager has made the active one; 0 for none.
WId ActiveWindow() {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X11())).data->root;
    const auto active = Property(root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.empty() ? 0 : active.front();
}

// The time of the last user action in the window, as the window manager was told: 0 for a window
// that is not to be given the keyboard when it is mapped.
std::uint32_t UserTime(const QWidget& w) {
    auto window = static_cast<xcb_window_t>(w.winId());
    if (const auto own = Property(window, "_NET_WM_USER_TIME_WINDOW", XCB_ATOM_WINDOW);
        !own.empty()) {
        window = own.front();
    }
    const auto time = Property(window, "_NET_WM_USER_TIME", XCB_ATOM_CARDINAL);
    return time.empty() ? 1 : time.front();
}

// The window manager shows the window as one that asks for the user's attention.
bool AsksForAttention(const QWidget& w) {
    const auto states =
        Property(static_cast<xcb_window_t>(w.winId()), "_NET_WM_STATE", XCB_ATOM_ATOM);
    return std::find(states.begin(), states.end(), Atom("_NET_WM_STATE_DEMANDS_ATTENTION")) !=
           states.end();
}
#endif

class FormErrWindow : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override {
        delete FormErr::Loaded();
        FlushDeletes();
        FindErrMsg.clear();
    }
    platform::sim::SimPlatform sim;
};

TEST_F(FormErrWindow, TitleAndTextFollowTheLanguage) {
    struct Case {
        std::int16_t language;
        QString message;
        QString title;
    };
    for (const Case& c : {Case{0, QStringLiteral("搜索配置错误,请重新设置! "), "错误警告"},
                          Case{1, QStringLiteral("Search format error, please reset."), "Error"}}) {
        Language = c.language;
        FindErrMsg = c.message;
        FormErr* form = FormErr::Show();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_EQ(form->Label1->text(), c.message);
        EXPECT_EQ(form->Command1->text(), "OK");
        form->Command1->click();
        EXPECT_EQ(FormErr::Loaded(), nullptr);
        FlushDeletes();
    }
}

TEST_F(FormErrWindow, OneInstanceKeepsItsTextWhileOpen) {
    FindErrMsg = "first";
    FormErr* form = FormErr::Show();
    form->Label1->setText("port failure"); // the search engine writes its own text
    FindErrMsg = "second";
    EXPECT_EQ(FormErr::Show(), form);
    EXPECT_EQ(form->Label1->text(), "port failure");

    // Closed by its close box, it unloads; the next show loads a new one with the current text.
    form->close();
    EXPECT_EQ(FormErr::Loaded(), nullptr);
    FlushDeletes();
    EXPECT_EQ(FormErr::Show()->Label1->text(), "second");
}

// A refused search's error window stands over the search window, as a box does, and stays with
// it (minimised with it, above it), rather than at the middle of the screen on its own.
TEST_F(FormErrWindow, StandsOverTheSearchWindow) {
    QWidget search(nullptr, Qt::Window);
    search.setGeometry(60, 50, 600, 420);
    search.show();
    search.activateWindow();
    const auto until = [](const std::function<bool()>& done) { return Until(done); };
    ASSERT_TRUE(until([&] { return QApplication::activeWindow() == &search; }));

    FindErrMsg = QStringLiteral("Search format error, please reset.");
    FormErr* form = FormErr::Show();
    const auto frame = [](const QWidget& w) { return w.windowHandle()->frameGeometry(); };
    EXPECT_TRUE(until([&] {
        return form->windowHandle() != nullptr &&
               form->windowHandle()->transientParent() == search.windowHandle() &&
               (frame(*form).center() - frame(search).center()).manhattanLength() <= 4;
    })) << "at "
        << frame(*form).center().x() << "," << frame(*form).center().y();
}

// The error window opens active only when this program is the one the user is in. Typing in
// another program while a search fails, the keys go on going there: the window shows without
// taking the keyboard and asks for the user's attention instead.
TEST_F(FormErrWindow, TakesTheKeyboardOnlyWhenThisProgramHasIt) {
    QWidget search(nullptr, Qt::Window);
    search.setGeometry(60, 50, 600, 420);
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another program has the keyboard" : "this program has it");
        if (elsewhere && X11() == nullptr) {
            continue; // only a window system runs another program beside this one
        }
        search.show();
        search.activateWindow();
        ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &search; }));
        QProcess other;
#ifdef KTRF_TEST_XCB
        WId otherWindow = 0;
        if (elsewhere) {
            // Another program's window, which the window manager gives the keyboard.
            other.start(QStringLiteral("xmessage"),
                        {QStringLiteral("-geometry"), QStringLiteral("+900+600"),
                         QStringLiteral("-timeout"), QStringLiteral("60"),
                         QStringLiteral("typing here")});
            ASSERT_TRUE(other.waitForStarted()) << "xmessage (x11-utils) did not start";
            ASSERT_TRUE(Until(
                [&] {
                    otherWindow = ActiveWindow();
                    return otherWindow != 0 && otherWindow != search.winId() &&
                           QGuiApplication::applicationState() != Qt::ApplicationActive;
                },
                10000))
                << "the other program never got the keyboard";
        }
#endif

        FindErrMsg = QStringLiteral("Search format error, please reset.");
        FormErr* form = FormErr::Show();
        if (!elsewhere) {
            EXPECT_TRUE(Until([&] { return QApplication::activeWindow() == form; }))
                << "the error window did not open active";
        }
#ifdef KTRF_TEST_XCB
        else {
            // The window manager has decided where the keyboard goes long before it marks
            // the window as asking for attention.
            EXPECT_TRUE(
                Until([&] { return form->windowHandle()->isExposed() && AsksForAttention(*form); },
                      10000))
                << "the error window did not ask for attention";
            QApplication::processEvents(QEventLoop::AllEvents, 200);
            EXPECT_EQ(UserTime(*form), 0U) << "the window manager was not told to leave the "
                                              "keyboard where it is";
            EXPECT_EQ(ActiveWindow(), otherWindow) << "the error window took the keyboard";
            EXPECT_NE(QApplication::activeWindow(), form);
            EXPECT_TRUE(form->isVisible());
        }
#endif
        form->close();
        FlushDeletes();
        if (other.state() != QProcess::NotRunning) {
            other.kill();
            other.waitForFinished();
        }
    }
}

} // namespace
} // namespace ktrf

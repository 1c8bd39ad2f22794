#include "search/FormErr.h"

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"
#include "support/WindowSystem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

using testsupport::ActiveWindow;
using testsupport::AsksForAttention;
using testsupport::FrameOnScreen;
using testsupport::UnderAWindowManager;
using testsupport::UserTime;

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
    // Looked at once it has come to rest, where the user sees it: a window manager may still be
    // moving it after it first stood centred.
    QRect last;
    QElapsedTimer still;
    still.start();
    EXPECT_TRUE(until([&] {
        if (FrameOnScreen(*form) != last) {
            last = FrameOnScreen(*form);
            still.start();
        }
        return form->windowHandle() != nullptr &&
               form->windowHandle()->transientParent() == search.windowHandle() &&
               still.hasExpired(500) &&
               (last.center() - FrameOnScreen(search).center()).manhattanLength() <= 2;
    })) << "at "
        << last.center().x() << "," << last.center().y() << ", the search window's centre "
        << FrameOnScreen(search).center().x() << "," << FrameOnScreen(search).center().y();
}

// The error window opens active only when this program is the one the user is in. Typing in
// another program while a search fails, the keys go on going there: the window shows without
// taking the keyboard and asks for the user's attention instead.
TEST_F(FormErrWindow, TakesTheKeyboardOnlyWhenThisProgramHasIt) {
    QWidget search(nullptr, Qt::Window);
    search.setGeometry(60, 50, 600, 420);
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "another program has the keyboard" : "this program has it");
        if (elsewhere && !UnderAWindowManager()) {
            continue; // only a window system runs another program beside this one
        }
        search.show();
        search.activateWindow();
        ASSERT_TRUE(Until([&] { return QApplication::activeWindow() == &search; }));
        QProcess other;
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

        FindErrMsg = QStringLiteral("Search format error, please reset.");
        FormErr* form = FormErr::Show();
        if (!elsewhere) {
            EXPECT_TRUE(Until([&] { return QApplication::activeWindow() == form; }))
                << "the error window did not open active";
        } else {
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

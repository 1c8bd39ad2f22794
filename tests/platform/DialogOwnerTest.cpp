// The system's message box and file dialog on the real Qt loop: the window they open over may
// be closed and deleted by a timer while they are open, and must not take them with it.

#include "platform/BoxPlacement.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "support/WindowSystem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

#ifdef KTRF_TEST_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#else
struct xcb_connection_t;
#endif

namespace ktrf::platform {
namespace {

using testsupport::FrameOnScreen;

// How long a test waits for what a window manager does; on a loaded machine it may take
// seconds, and a test that sees it done goes on at once.
constexpr qint64 kPatience = 10000;

bool ProcessUntil(const std::function<bool()>& done, int limitMs) {
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Where a window stands with its frame as the window system last reported it (a widget keeps
// the frame it saw first, which may be from before the window manager framed the window).
QRect Frame(const QWidget& w) {
    return w.windowHandle() != nullptr ? w.windowHandle()->frameGeometry() : w.frameGeometry();
}

QWindow* TransientParentOf(const QWidget& box) {
    return box.windowHandle() != nullptr ? box.windowHandle()->transientParent() : nullptr;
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

// The transient parent the window system holds for the box: on X11 as the window manager reads
// it, elsewhere as Qt keeps it. 0: none.
WId TransientParentAsTold(const QWidget& box) {
#ifdef KTRF_TEST_XCB
    if (xcb_connection_t* connection = X11()) {
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(connection, 0, static_cast<xcb_window_t>(box.winId()),
                             XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        WId told = 0;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            told = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return told;
    }
#endif
    const QWindow* parent = TransientParentOf(box);
    return parent != nullptr ? parent->winId() : 0;
}

// Centred over the window, give or take a window manager's rounding.
bool CentredOver(const QWidget& box, const QWidget& window) {
    return (Frame(box).center() - Frame(window).center()).manhattanLength() <= 4;
}

// Shown and active, as a window the user works in; false when it never became active.
// Opens a message box that says `text`.
std::function<void()> ShowsBox(SystemMessageBoxes& boxes, const QString& text) {
    return [&boxes, text] { boxes.show({text, {}}); };
}

// Opens a file dialog for a parameter file.
std::function<void()> AsksForIni(SystemFileDialogs& dialogs, FileDialogMode mode) {
    return [&dialogs, mode] {
        (void)dialogs.ask(
            {mode, QStringLiteral("(*.ini) |*.ini"), QStringLiteral("ini"), QString()});
    };
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return ProcessUntil([&] { return QApplication::activeWindow() == &window; }, 3000);
}

TEST(DialogOwner, TheWindowUnderABoxIsDeletedWhileTheBoxIsOpen) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    const Case cases[] = {
        {"message box", ShowsBox(boxes, QStringLiteral("  无效的串口号！         "))},
        {"file dialog", AsksForIni(dialogs, FileDialogMode::Open)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new QWidget(nullptr, Qt::Window);
        const QPointer<QWidget> guard(window);
        ASSERT_TRUE(ShowActive(*window)) << "the window under the box never became active";

        // As a panel's watchdog does under its engine's message: closed, and deleted once
        // control is back in the loop that runs the timer, which is the box's own. The box is
        // closed once the window has gone (or after a while, so that a failure never hangs).
        bool closedUnderBox = false;
        bool deletedWhileOpen = false;
        QTimer step;
        step.setInterval(20);
        int ticks = 0;
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            ++ticks;
            if (!closedUnderBox) {
                closedUnderBox = true;
                window->close();
                window->deleteLater();
            } else if (guard.isNull() || ticks > 100) {
                deletedWhileOpen = guard.isNull();
                dialog->reject();
            }
        });
        step.start();
        c.open();
        step.stop();
        EXPECT_TRUE(closedUnderBox) << "the box was not open when the window went";
        EXPECT_TRUE(deletedWhileOpen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        delete guard.data();
    }
}

// A box stands centred over the window it speaks for, not over what happened to be active
// when it opened: "Save failed." comes the moment the save dialog closes, while the dialog,
// wherever the user dragged it, may still count as the active window.
TEST(DialogOwner, ABoxAfterAFileDialogStandsOverTheWindowItSpeaksFor) {
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    QWidget panel(nullptr, Qt::Window);
    panel.setGeometry(100, 120, 600, 400);
    ASSERT_TRUE(ShowActive(panel));

    // The box is looked at until it stands over the panel, once the window system has placed
    // it, or for a few seconds.
    bool over = false;
    QPoint boxAt;
    int ticks = 0;
    QTimer step;
    step.setInterval(20);
    bool dialogDone = false;
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (!dialogDone) {
            // The user drags the save dialog off the window, then chooses.
            dialogDone = true;
            dialog->move(420, 430);
            dialog->reject();
            return;
        }
        boxAt = Frame(*dialog).center();
        over = TransientParentOf(*dialog) == panel.windowHandle() && CentredOver(*dialog, panel);
        if (over || ++ticks > 150) {
            dialog->reject();
        }
    });
    step.start();
    (void)dialogs.ask(
        {FileDialogMode::Save, QStringLiteral("(*.ini) |*.ini"), QStringLiteral("ini"), {}});
    boxes.show({QStringLiteral("Save failed. "), {}, MsgIcon::Critical});
    step.stop();
    EXPECT_TRUE(over) << "box centred at " << boxAt.x() << "," << boxAt.y();
}

// The window that comes back when the one under the box goes (the search window after a
// panel) must not cover the box: the box moves over it, so the user sees what blocks the
// program. It is the window manager that places that window, once it has shown it, maybe far
// from where it stood before: the box goes where the window is, not where it was asked to be.
TEST(DialogOwner, ABoxStaysOverTheWindowThatComesBackWhileItIsOpen) {
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message box", ShowsBox(boxes, QStringLiteral("  无效的串口号！         "))},
        {"file dialog", AsksForIni(dialogs, FileDialogMode::Save)},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        auto* panel = new QWidget(nullptr, Qt::Window);
        panel->setGeometry(20, 30, 520, 420);
        ASSERT_TRUE(ShowActive(*panel));
        QWidget search(nullptr, Qt::Window);
        search.setGeometry(30, 40, 560, 480);

        bool followed = false;
        int ticks = 0;
        int placedAt = 0;
        QTimer step;
        step.setInterval(20);
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            if (++ticks == 1) {
                panel->close();
                panel->deleteLater();
                search.show();
                return;
            }
            if (placedAt == 0 && search.windowHandle() != nullptr &&
                search.windowHandle()->isExposed()) {
                // Placed once shown, as a window manager places a window it maps. (The test
                // screen may be small: the dialog must fit there centred.)
                search.move(100, 60);
                placedAt = ticks;
                return;
            }
            // Over it, centred, not left where the panel was, nor where the window first stood.
            followed = placedAt != 0 && TransientParentOf(*dialog) == search.windowHandle() &&
                       Frame(search).topLeft() != QPoint(30, 40) && CentredOver(*dialog, search);
            if (followed || ticks > 150) {
                dialog->reject();
            }
        });
        step.start();
        open();
        step.stop();
        EXPECT_NE(placedAt, 0) << "the window that came back was never shown";
        EXPECT_TRUE(followed) << "the box was left off the window that came back";
        search.hide();
    }
}

// The size a box shows with may not be its last: its layout may finish later, and a busy window
// manager may frame it after it is up. It stands centred by the size it ends with, not by the
// one it had when it was first placed; a box the user could resize as well.
TEST(DialogOwner, ABoxResizedAfterItShowsIsCentredByItsFinalSize) {
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message box", ShowsBox(boxes, QStringLiteral("Setting data illegal."))},
        {"file dialog", AsksForIni(dialogs, FileDialogMode::Open)},
    };
    QWidget panel(nullptr, Qt::Window);
    panel.setGeometry(40, 30, 720, 540);
    ASSERT_TRUE(ShowActive(panel));
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        QSize grownTo;
        bool centred = false;
        QPoint boxAt;
        QElapsedTimer waited;
        waited.start();
        QElapsedTimer grown;
        QTimer step;
        step.setInterval(20);
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            if (grownTo.isEmpty()) {
                // Grown once it stands centred where the window system shows it.
                if (box->windowHandle()->isExposed() && CentredOver(*box, panel)) {
                    grownTo = box->size() + QSize(120, 50);
                    box->setFixedSize(grownTo);
                    grown.start();
                } else if (waited.hasExpired(kPatience)) {
                    box->reject();
                }
                return;
            }
            // Where the user sees it, within a pixel or two.
            boxAt = FrameOnScreen(*box).center();
            centred = box->windowHandle()->size() == grownTo &&
                      (boxAt - FrameOnScreen(panel).center()).manhattanLength() <= 2;
            if (centred || grown.hasExpired(kPatience)) {
                box->reject();
            }
        });
        step.start();
        open();
        step.stop();
        ASSERT_FALSE(grownTo.isEmpty()) << "the box never stood centred over its window";
        EXPECT_TRUE(centred) << "box centred at " << boxAt.x() << "," << boxAt.y()
                             << ", its window's centre " << FrameOnScreen(panel).center().x() << ","
                             << FrameOnScreen(panel).center().y();
    }
}

// What the user has dragged or resized by hand stays where the user left it, even when its size
// then changes; its window moving brings it back over the window, as ever.
TEST(DialogOwner, ABoxTakenInHandStaysWhereTheUserLeftIt) {
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void(QDialog&)> byHand; // through the window system, as the user does
        std::function<void(QDialog&)> then;
    };
    const Case cases[] = {
        {"message box dragged aside, then grown by its layout",
         ShowsBox(boxes, QStringLiteral("Setting data illegal.")),
         [](QDialog& box) {
             box.windowHandle()->setFramePosition(Frame(box).topLeft() + QPoint(150, 90));
         },
         [](QDialog& box) { box.setFixedSize(box.size() + QSize(120, 50)); }},
        {"file dialog made larger", AsksForIni(dialogs, FileDialogMode::Open),
         [](QDialog& box) {
             box.windowHandle()->resize(box.windowHandle()->size() + QSize(60, 40));
         },
         [](QDialog&) {}},
    };
    QWidget panel(nullptr, Qt::Window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel.setGeometry(40, 30, 720, 540);
        ASSERT_TRUE(ShowActive(panel));
        enum class Stage { Opening, Held, Changed, WindowMoved, Done } stage = Stage::Opening;
        QRect left;       // where the user left it
        QRect stillThere; // where it stood after its own change
        bool centred = false;
        QRect last;
        QRect shownAt;
        QElapsedTimer stable;
        QElapsedTimer waited;
        waited.start();
        QTimer step;
        step.setInterval(20);
        QObject::connect(&step, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            // Each stage waits until the window system has had its say: the frame has stood
            // still for a while.
            if (Frame(*box) != last || !box->windowHandle()->isExposed()) {
                last = Frame(*box);
                stable.start();
            }
            const bool still = stable.hasExpired(400);
            switch (stage) {
            case Stage::Opening:
                shownAt = Frame(*box);
                if (still && CentredOver(*box, panel)) {
                    c.byHand(*box);
                    stage = Stage::Held;
                    waited.start();
                }
                break;
            case Stage::Held:
                if (still && !CentredOver(*box, panel)) {
                    left = Frame(*box);
                    c.then(*box);
                    stage = Stage::Changed;
                    waited.start();
                }
                break;
            case Stage::Changed:
                if (still) {
                    stillThere = Frame(*box);
                    panel.move(Frame(panel).topLeft() + QPoint(30, 20));
                    stage = Stage::WindowMoved;
                    waited.start();
                }
                break;
            case Stage::WindowMoved:
                centred = CentredOver(*box, panel);
                if (centred) {
                    stage = Stage::Done;
                }
                break;
            case Stage::Done:
                break;
            }
            if (stage == Stage::Done || waited.hasExpired(kPatience)) {
                box->reject();
            }
        });
        step.start();
        c.open();
        step.stop();
        ASSERT_TRUE(stage != Stage::Opening)
            << "the box never stood centred over its window: its frame " << shownAt.width() << "x"
            << shownAt.height() << " at " << shownAt.x() << "," << shownAt.y()
            << ", its window's centre " << Frame(panel).center().x() << ","
            << Frame(panel).center().y();
        ASSERT_TRUE(stage != Stage::Held) << "the box did not stay where the user put it";
        ASSERT_TRUE(stage != Stage::Changed) << "the box never came to rest";
        EXPECT_EQ(stillThere.topLeft(), left.topLeft())
            << "taken back from " << left.x() << "," << left.y() << " to " << stillThere.x() << ","
            << stillThere.y();
        EXPECT_TRUE(centred) << "the box stayed off its window when the window moved";
    }
}

// A box's transient parent is a window that is shown, never one that went: the window system
// keeps a box with its transient parent (minimised with it, raised with it), and a box tied to a
// window that is gone is left alone on the desktop. While no window has come back it stands
// alone; a window that is only minimised keeps it, and under a window manager takes it down
// with it. What counts is what the window system was told, not only Qt's own record.
TEST(DialogOwner, ABoxIsNeverLeftWithAWindowThatWent) {
    SystemMessageBoxes boxes;
    auto* panel = new QWidget(nullptr, Qt::Window);
    panel->setGeometry(20, 30, 520, 420);
    ASSERT_TRUE(ShowActive(*panel));
    const WId panelWindow = panel->winId();
    QWidget search(nullptr, Qt::Window);
    search.resize(560, 480);
    const bool windowManager = X11() != nullptr;

    int ticks = 0;
    bool tiedToTheGoneWindow = false;
    bool tiedToTheNewWindow = false;
    bool keptWhileMinimised = true;
    bool downWithIt = false;
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer minimised;
    QElapsedTimer askedAgain;
    QTimer step;
    step.setInterval(20);
    QObject::connect(&step, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        ++ticks;
        if (ticks == 1) {
            panel->close();
            return;
        }
        if (ticks < 10) {
            // Closed, then deleted, and nothing has come back yet.
            tiedToTheGoneWindow = tiedToTheGoneWindow || TransientParentAsTold(*box) == panelWindow;
            if (ticks == 5) {
                panel->deleteLater();
            }
            return;
        }
        if (ticks == 10) {
            search.show();
            return;
        }
        if (!tiedToTheNewWindow) {
            // Minimised only once it is up, as a user could: a window manager takes a box with
            // a window only once it manages that window, which the box learns from its expose.
            tiedToTheNewWindow =
                TransientParentAsTold(*box) == search.winId() && search.windowHandle()->isExposed();
            if (tiedToTheNewWindow) {
                search.showMinimized();
                minimised.start();
                askedAgain.start();
                ticks = 100;
            } else if (ticks > 90 && waited.hasExpired(kPatience)) {
                box->reject();
            }
            return;
        }
        keptWhileMinimised = keptWhileMinimised && TransientParentAsTold(*box) == search.winId();
        downWithIt = !box->windowHandle()->isExposed();
        // A window manager busy on a loaded machine may let a request to minimise go by, as
        // a user would see: the user asks again.
        if (!downWithIt && search.windowHandle()->isExposed() && askedAgain.hasExpired(1000)) {
            search.setWindowState(Qt::WindowNoState);
            search.showMinimized();
            askedAgain.start();
        }
        // A window manager on a loaded machine may take seconds to minimise (and animate).
        if ((ticks > 115 && (downWithIt || !windowManager)) || minimised.hasExpired(kPatience)) {
            box->reject();
        }
    });
    step.start();
    boxes.show({QStringLiteral("  无效的串口号！         "), {}});
    step.stop();
    EXPECT_FALSE(tiedToTheGoneWindow) << "the box stayed tied to the window that went";
    EXPECT_TRUE(tiedToTheNewWindow) << "the box was not tied to the window that came back";
    EXPECT_TRUE(keptWhileMinimised) << "the box left its window when the window was minimised";
    if (windowManager) {
        EXPECT_TRUE(downWithIt) << "the box stayed up when its window was minimised";
    }
    search.hide();
}

// A file dialog's own question ("already exists, replace?") stands over the dialog, and goes
// with it when the dialog moves (as it does when the window under it comes back elsewhere).
TEST(DialogOwner, AFileDialogsOwnQuestionMovesWithIt) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("a.ini"));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget panel(nullptr, Qt::Window);
    panel.setGeometry(100, 120, 700, 560);
    ASSERT_TRUE(ShowActive(panel));

    SystemFileDialogs dialogs;
    QPointer<QFileDialog> fileDialog;
    bool asked = false;
    int movedAt = 0;
    bool followed = false;
    int ticks = 0;
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer moved;
    QElapsedTimer movedAgain;
    QTimer step;
    step.setInterval(20);
    QObject::connect(&step, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        ++ticks;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (asked || waited.hasExpired(kPatience)) {
                dialog->reject();
                return;
            }
            // The user saves under the name of a file that is there.
            if (fileDialog.isNull() && dialog->selectedFiles().value(0) == existing) {
                fileDialog = dialog;
                QMetaObject::invokeMethod(static_cast<QDialog*>(dialog), &QDialog::accept,
                                          Qt::QueuedConnection);
            }
            return;
        }
        auto* question = qobject_cast<QMessageBox*>(modal);
        if (question == nullptr || fileDialog.isNull()) {
            return;
        }
        asked = true;
        if (movedAt == 0) {
            if (question->windowHandle() != nullptr && question->windowHandle()->isExposed()) {
                fileDialog->move(Frame(*fileDialog).topLeft() + QPoint(60, 40));
                movedAt = ticks;
                moved.start();
                movedAgain.start();
            }
            return;
        }
        followed = Frame(*fileDialog).topLeft() != Frame(panel).topLeft() &&
                   CentredOver(*question, *fileDialog);
        // A window manager busy on a loaded machine may let a move go by, as a user would
        // see: the user moves the dialog once more.
        if (!followed && movedAgain.hasExpired(1000)) {
            fileDialog->move(Frame(*fileDialog).topLeft() + QPoint(20, 10));
            movedAgain.start();
        }
        if (followed || moved.hasExpired(kPatience)) {
            question->reject(); // "No": the dialog stays open, and is closed next
        }
    });
    step.start();
    (void)dialogs.ask(
        {FileDialogMode::Save, QStringLiteral("(*.ini) |*.ini"), QStringLiteral("ini"), existing});
    step.stop();
    ASSERT_TRUE(asked) << "the dialog never asked whether to replace the file";
    EXPECT_NE(movedAt, 0);
    EXPECT_TRUE(followed) << "the question stayed where the dialog was";
}

// The window a box speaks for is followed from the program's start, not from its first box:
// the user worked in a window last, then something that is no window of the program took the
// focus (a tool window, another program) when the first box came.
TEST(DialogOwner, TheFirstBoxOpensOverTheWindowWorkedInLast) {
    SystemMessageBoxes boxes; // made as the program starts
    // Several windows, so that a box that has to guess is seldom right by chance.
    std::vector<std::unique_ptr<QWidget>> others;
    for (int i = 0; i < 12; ++i) {
        others.push_back(std::make_unique<QWidget>(nullptr, Qt::Window));
        others.back()->setGeometry(10 + 40 * i, 10 + 30 * i, 300, 200);
        ASSERT_TRUE(ShowActive(*others.back()));
    }
    QWidget worked(nullptr, Qt::Window);
    worked.setGeometry(500, 300, 500, 400);
    ASSERT_TRUE(ShowActive(worked));
    QWidget tool(nullptr, Qt::Tool);
    tool.setGeometry(1100, 100, 200, 200);
    ASSERT_TRUE(ShowActive(tool));

    QWindow* over = nullptr;
    QTimer step;
    step.setInterval(20);
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            over = TransientParentOf(*box);
            box->reject();
        }
    });
    step.start();
    boxes.show({QStringLiteral("Save failed. "), {}, MsgIcon::Critical});
    step.stop();
    EXPECT_EQ(over, worked.windowHandle());
}

// A box may outlive the application object (one left open when the program ends, deleted
// later): what keeps it over its window must not need the application to let it go.
TEST(DialogOwnerDeathTest, ABoxDeletedAfterTheApplicationEndsLetsGoQuietly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto* box = new QWidget(nullptr, Qt::Dialog);
            KeepOverItsWindow(*box);
            // Ended in place: this child process never returns to the test's main.
            QCoreApplication::instance()->~QCoreApplication();
            delete box;
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace ktrf::platform

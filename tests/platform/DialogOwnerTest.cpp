// The system's message box and file dialog on the real Qt loop: the window they open over may
// be closed and deleted by a timer while they are open, and must not take them with it.

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace ktrf::platform {
namespace {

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

TEST(DialogOwner, TheWindowUnderABoxIsDeletedWhileTheBoxIsOpen) {
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    const Case cases[] = {
        {"message box",
         [&] {
             boxes.show({QStringLiteral("  无效的串口号！         "), {}});
         }},
        {"file dialog",
         [&] {
             (void)dialogs.ask({FileDialogMode::Open,
                                QStringLiteral("(*.ini) |*.ini"),
                                QStringLiteral("ini"),
                                {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new QWidget(nullptr, Qt::Window);
        const QPointer<QWidget> guard(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == window; }, 3000))
            << "the window under the box never became active";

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
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == &panel; }, 3000));

    QRect boxAt;
    QWindow* boxOver = nullptr;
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
        boxAt = dialog->frameGeometry();
        boxOver =
            dialog->windowHandle() != nullptr ? dialog->windowHandle()->transientParent() : nullptr;
        dialog->reject();
    });
    step.start();
    (void)dialogs.ask(
        {FileDialogMode::Save, QStringLiteral("(*.ini) |*.ini"), QStringLiteral("ini"), {}});
    boxes.show({QStringLiteral("Save failed. "), {}, MsgIcon::Critical});
    step.stop();
    ASSERT_TRUE(boxAt.isValid()) << "the box never came up";
    EXPECT_EQ(boxOver, panel.windowHandle());
    EXPECT_LE((boxAt.center() - panel.frameGeometry().center()).manhattanLength(), 4)
        << "box centred at " << boxAt.center().x() << "," << boxAt.center().y();
}

// The window that comes back when the one under the box goes (the search window after a
// panel) must not cover the box: the box moves over it, so the user sees what blocks the
// program.
TEST(DialogOwner, ABoxStaysOverTheWindowThatComesBackWhileItIsOpen) {
    SystemMessageBoxes boxes;
    SystemFileDialogs dialogs;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message box",
         [&] {
             boxes.show({QStringLiteral("  无效的串口号！         "), {}});
         }},
        {"file dialog",
         [&] {
             (void)dialogs.ask({FileDialogMode::Save,
                                QStringLiteral("(*.ini) |*.ini"),
                                QStringLiteral("ini"),
                                {}});
         }},
    };
    for (const auto& [name, open] : cases) {
        SCOPED_TRACE(name);
        auto* panel = new QWidget(nullptr, Qt::Window);
        panel->setGeometry(20, 30, 520, 420);
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == panel; }, 3000));
        QWidget search(nullptr, Qt::Window);
        search.setGeometry(170, 280, 560, 480);

        bool followed = false;
        int ticks = 0;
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
            // Over it, centred, not left where the panel was.
            followed = dialog->windowHandle() != nullptr &&
                       dialog->windowHandle()->transientParent() == search.windowHandle() &&
                       (dialog->frameGeometry().center() - search.frameGeometry().center())
                               .manhattanLength() <= 4;
            if (followed || ticks > 100) {
                dialog->reject();
            }
        });
        step.start();
        open();
        step.stop();
        EXPECT_TRUE(followed) << "the box was left under the window that came back";
        search.hide();
    }
}

} // namespace
} // namespace ktrf::platform

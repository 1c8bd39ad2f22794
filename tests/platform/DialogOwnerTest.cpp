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
        panel->show();
        panel->activateWindow();
        ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == panel; }, 3000));
        QWidget search(nullptr, Qt::Window);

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
            followed = dialog->windowHandle() != nullptr &&
                       dialog->windowHandle()->transientParent() == search.windowHandle();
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

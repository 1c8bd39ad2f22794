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
#include <functional>
#include <gtest/gtest.h>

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

} // namespace
} // namespace ktrf::platform

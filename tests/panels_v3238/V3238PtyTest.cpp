// A V3238 panel on a real pseudo-terminal, the real Qt loop and the system's message boxes:
// the adapter goes away during a communication change.

#include "common/ModelTable.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/OpenPanel.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "search/FormFind.h"
#include "support/PtyPort.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ktrf {
namespace {

// Right after the change frame the device goes: the reopen fails with its message over the
// panel, and while that box is open the watchdog closes the panel. The box stays until it is
// answered, the search window comes back, and nothing is freed twice.
TEST(V3238OnAPty, AdapterLostDuringACommChangeTheWatchdogClosesThePanelUnderTheReopenMessage) {
    testsupport::PtyPort pty(206);
    ASSERT_TRUE(pty.ok());
    platform::SystemMessageBoxes realBoxes;
    platform::Services s = platform::services();
    s.messageBoxes = &realBoxes;
    platform::installServices(s);

    ResetSharedState();
    ComName = pty.entry();
    SelModule = 0;
    ModuleName[0] = QStringLiteral("V3238T");
    ModuleAddr[0] = QStringLiteral("1");
    ModuleBaud[0] = 19200;
    ModuleFormat[0] = QStringLiteral("n,8,1");
    ASSERT_TRUE(SetRegRange(ModuleName[0]));
    InitMonitorFlags();
    auto search = std::make_unique<FormFind>();
    search->hide();

    const QPointer<QWidget> panel = OpenPanelWindow(0);
    ASSERT_FALSE(panel.isNull());
    panel->activateWindow();
    const QDeadlineTimer active(3000);
    while (QApplication::activeWindow() != panel && !active.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_EQ(QApplication::activeWindow(), panel.data());

    // What Download posts for a new station number (the row holds the codes meanwhile).
    CommChangeOldAddr = ModuleAddr[0];
    CommChangeOldBaud = ModuleBaud[0];
    CommChangeOldFormat = ModuleFormat[0];
    ModuleAddr[0] = QStringLiteral("2");
    ModuleBaud[0] = 4;
    ModuleFormat[0] = QStringLiteral("0");
    RespDelay = 0;
    SetCommReq = true;
    CommStep = 1;

    bool unplugged = false;
    std::vector<QString> texts;
    bool panelGoneUnderBox = false;
    bool searchShownUnderBox = false;
    int ticksAfter = 0;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!unplugged && CommStep == 5) {
            unplugged = true;
            pty.unplug();
        }
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        if (texts.empty() || texts.back() != box->text()) {
            texts.push_back(box->text());
            // The watchdog's five seconds, shortened: it has one second left.
            Watchdog = std::max<std::int16_t>(Watchdog, 40);
        }
        if (panel.isNull()) {
            panelGoneUnderBox = true;
            searchShownUnderBox = search->isVisible();
            // A few more turns of the box's loop with the panel gone, then the user answers.
            if (++ticksAfter > 20) {
                box->accept();
            }
        }
    });
    watch.start();
    const QDeadlineTimer deadline(20'000);
    while (!(panel.isNull() && LoadedTxComm() == nullptr &&
             QApplication::activeModalWidget() == nullptr) &&
           !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    watch.stop();

    EXPECT_TRUE(unplugged);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), QStringLiteral("  无效的串口号！         "));
    EXPECT_TRUE(panelGoneUnderBox) << "the watchdog closed the panel while the box was open";
    EXPECT_TRUE(searchShownUnderBox);
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(CommRun);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace ktrf

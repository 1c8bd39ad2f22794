// A parameter window against the simulator program over a real pseudo-terminal, on the
// system back ends and real time: what the user sees when the module stops answering while
// a Download runs.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/v3165/V3165.h"
#include "support/SimProgram.h"
#include "support/SystemServices.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>

#ifdef KTRF_SIM_PROGRAM

namespace ktrf {
namespace {

using testsupport::WaitUntil;

// Runs a real V3165 panel against a separate simulator process; SetUp requires the system back
// ends and clears the shared globals, and TearDown undoes everything in order so that a failed
// assertion cannot leave a stopped child or a loaded engine behind.
class PanelOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system.ok());
        ResetSharedState();
    }
    void TearDown() override {
        // The test may have left the simulator stopped with SIGSTOP, so it is resumed before the
        // panel is closed and before terminate() below.
        if (sim.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(sim.processId()), SIGCONT);
        }
        if (panel) {
            // Leaving through the panel's own Exit path stops the engine as a user would; the
            // QPointer is null if the window already destroyed itself.
            panel->CommandExit_Click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Whatever the flushed deferred deletes did not remove is deleted here; deleting a null
        // pointer does nothing.
        delete panel.data();
        UnloadTxComm();
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            // A simulator that ignores the polite stop within three seconds is killed.
            if (!sim.waitForFinished(3000)) {
                sim.kill();
                sim.waitForFinished(2000);
            }
        }
    }

    testsupport::SystemServices system;
    QProcess sim;
    // QPointer turns null when the panel is deleted, so the `panel &&` checks in the waits stay
    // valid even if the window closes itself.
    QPointer<V3165> panel;
};

TEST_F(PanelOnPty, AModuleSilentForThreeSecondsDuringADownloadIsReported) {
    // Starts the simulator on port 153 with one V3165T at station 1, 19200 baud, n,8,1; the
    // returned entry is the port name the search window would list.
    const QString entry = testsupport::StartSimProgram(
        sim, QStringLiteral(KTRF_SIM_PROGRAM), system.configHome(),
        {QStringLiteral("--com"), QStringLiteral("153"), QStringLiteral("--module"),
         QStringLiteral("V3165T@1,19200,n,8,1")});
    ASSERT_TRUE(entry.endsWith(QLatin1String("(COM153)"))) << entry.toStdString();
    // Sets the globals as the search window would for selected module 0; SetRegRange fails for a
    // model it does not know.
    ComName = entry;
    SelModule = 0;
    ModuleName[0] = QStringLiteral("V3165T");
    ModuleVer[0] = 226;
    ModuleAddr[0] = QStringLiteral("1");
    ModuleBaud[0] = 19200;
    ModuleFormat[0] = QStringLiteral("n,8,1");
    ASSERT_TRUE(SetRegRange(ModuleName[0]));
    InitMonitorFlags();

    panel = new V3165();
    ASSERT_NE(ShowPanel(panel), nullptr);
    ASSERT_TRUE(WaitUntil([this] { return panel && !panel->filling(); }, 10'000));
    // A predicate that is never true simply lets 300 ms of real time and events pass.
    WaitUntil([] { return false; }, 300);
    // Box 5 is D53, range -50..50, so 12 is a value the download accepts.
    auto* setPoint = panel->Get<QLineEdit>("TextDReg", 5); // D53, -50..50
    ASSERT_NE(setPoint, nullptr);
    const QString typed = QStringLiteral("12");
    setPoint->setText(typed);

    // Freezing the simulator keeps the pty open but leaves every Download request unanswered.
    ASSERT_EQ(::kill(static_cast<pid_t>(sim.processId()), SIGSTOP), 0);
    panel->CommandSaveDown_Click(1);
    // CommStep 1 means the download was queued; if not, the last message shown explains why.
    ASSERT_EQ(CommStep, 1) << (system.shown.empty() ? "" : system.shown.back().toStdString());
    WaitUntil([] { return false; }, 3000);
    ASSERT_EQ(::kill(static_cast<pid_t>(sim.processId()), SIGCONT), 0);
    ASSERT_TRUE(WaitUntil([this] { return CommStep == 0 && panel && panel->isEnabled(); }, 5000));
    WaitUntil([] { return false; }, 300);

    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->closed());
    // Exactly one failure message, the window still open and the typed value kept.
    EXPECT_EQ(std::count(system.shown.begin(), system.shown.end(), QStringLiteral("下载失败！")),
              1);
    EXPECT_EQ(setPoint->text(), typed);
}

} // namespace
} // namespace ktrf

#endif

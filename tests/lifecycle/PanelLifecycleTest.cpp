// A parameter window's life on the simulated clock, line and module: the engine start, the
// tick's filling and ready phases, the watchdog, auto-tune and closing.

#include "LifecycleFixture.h"

namespace ktrf::lifecycle {
namespace {

using Fault = testsupport::SimModule::Fault;

TEST_F(LifecycleTest, StartsTheEngineOnTheRowAndFillsThenKeepsEdits) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->loadOwn, 1);
    EXPECT_EQ(w->channelClicks, std::vector<int>{0});
    EXPECT_EQ(w->Timer1.interval(), 100);
    ASSERT_TRUE(CommRun);

    // Filling: every control follows the images, typed text included; no Save/Download/Open.
    sim.clock.advanceMs(1000);
    ASSERT_FALSE(sim.line.sent().empty());
    EXPECT_EQ(sim.line.sent().front().settings.toString(), QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(static_cast<int>(sim.line.sent().front().bytes.at(0)), 1);
    EXPECT_TRUE(w->filling());
    EXPECT_TRUE(w->ButtonsDisabled());
    EXPECT_GT(w->fillingTicks, 0);
    EXPECT_EQ(w->readyTicks, 0);
    w->Box(1)->setText(QStringLiteral("999"));
    Tick();
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("60"));

    // Ready after two cycles: edits stay, live values go on following the module.
    ASSERT_TRUE(UntilReady());
    EXPECT_GE(ReadCycles, 2);
    Tick();
    EXPECT_TRUE(w->ButtonsEnabled());
    EXPECT_GT(w->readyTicks, 0);
    EXPECT_GT(w->lastTicks, 0);
    w->Box(1)->setText(QStringLiteral("123"));
    module->core.setReg(20, 400);
    module->core.setReg(21, 77);
    sim.clock.advanceMs(3000);
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("123"));
    EXPECT_EQ(w->Box(2)->text(), QStringLiteral("77"));
    EXPECT_TRUE(w->ButtonsEnabled());
}

// Two completed read cycles alone do not end the filling phase: a module that never answers,
// or answers only with replies that are rejected, would otherwise leave the last module's
// values on a window that lets them be downloaded.
TEST_F(LifecycleTest, StaysFillingUntilEveryBlockOfTheRangeWasAnswered) {
    for (const Fault fault : {Fault::Silent, Fault::OtherStation}) {
        SCOPED_TRACE(static_cast<int>(fault));
        TearDown();
        SetUp();
        AddModule().misbehave(fault);
        DReg[20] = 700; // left by the previous module
        TestPanel* w = Open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(AdvanceUntil([] { return ReadCycles >= 2; }, 4900));
        Tick();
        ASSERT_FALSE(w->closed());
        EXPECT_TRUE(w->filling());
        EXPECT_TRUE(w->ButtonsDisabled());
        EXPECT_EQ(w->Box(1)->text(), QStringLiteral("700"));
    }
}

TEST_F(LifecycleTest, WatchdogClosesOnTheTickAfterFifty) {
    AddModule().misbehave(Fault::Silent);
    search->show();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    search->hide();
    ASSERT_TRUE(AdvanceUntil([] { return Watchdog == 49; }, 10'000));
    Tick();
    EXPECT_EQ(Watchdog, 50);
    EXPECT_FALSE(w->closed());
    EXPECT_TRUE(w->isVisible());
    Tick();
    // Closed, and destroyed by the next turn of the message loop.
    EXPECT_TRUE(panel.isNull() || (panel->closed() && !panel->isVisible()));
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_FALSE(CommRun);
    EXPECT_TRUE(sim.boxes.shown.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(LifecycleTest, AnswerResetsTheWatchdog) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    sim.clock.advanceMs(20'000);
    EXPECT_FALSE(w->closed());
    EXPECT_LT(Watchdog, 10);
}

TEST_F(LifecycleTest, FailedStartClosesWithTheEngineMessageOnly) {
    AddModule();
    ComName = QStringLiteral("Missing adapter (COM9)");
    search->show();
    auto* made = new TestPanel();
    panel = made;
    EXPECT_EQ(ShowPanel(made), nullptr);
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(made->closed());
    EXPECT_FALSE(made->isVisible());
    EXPECT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_TRUE(made->channelClicks.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(LifecycleTest, ExitStopsTheEngineAndShowsTheSearchWindow) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    sim.clock.advanceMs(1000);
    w->Get<QPushButton>("CommandExit")->click();
    EXPECT_TRUE(w->closed());
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(LoadedTxComm(), nullptr);
    const auto sent = sim.line.sent().size();
    sim.clock.advanceMs(2000);
    EXPECT_EQ(sim.line.sent().size(), sent);
}

TEST_F(LifecycleTest, CloseBoxIsIgnoredWhileADownloadRuns) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(UntilReady());
    Tick();
    w->CommandSaveDown_Click(1);
    ASSERT_FALSE(w->isEnabled());
    w->close();
    EXPECT_FALSE(w->closed());
    ASSERT_TRUE(UntilIdle());
    Tick();
    EXPECT_TRUE(w->isEnabled());
    w->close();
    EXPECT_TRUE(w->closed());
}

TEST_F(LifecycleTest, CaptionMarksAnAcceptedReply) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(AdvanceUntil([] { return WriteAck; }, 2000));
    Tick();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("V3165T  *"));
    module->misbehave(Fault::Silent);
    sim.clock.advanceMs(1000);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("V3165T"));
}

// The bar moves only while the sum stays below its maximum; what did not fit waits.
TEST_F(LifecycleTest, ProgressMovesOnlyBelowTheMaximum) {
    struct Case {
        int value;
        std::int16_t down;
        int valueAfter;
        std::int16_t downAfter;
    };
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    for (const Case c : {Case{66, 16, 66, 16}, Case{60, 16, 76, 0}, Case{66, 20, 66, 20}}) {
        SCOPED_TRACE(c.value * 100 + c.down);
        w->Bar()->setMaximum(82);
        w->Bar()->setValue(c.value);
        DownCount = c.down;
        CommStep = 3;
        w->Timer1_Timer();
        EXPECT_EQ(w->Bar()->value(), c.valueAfter);
        EXPECT_EQ(DownCount, c.downAfter);
    }
    CommStep = 0;
}

// A request a closed window left in the mailbox belongs to its module, not to the next one.
TEST_F(LifecycleTest, NewWindowDropsALeftoverRequest) {
    AddModule();
    CoilAddr = 41;
    CoilValue = true;
    CommStep = 11;
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(CommStep, 0);
    sim.clock.advanceMs(3000);
    EXPECT_TRUE(Sent(0x05).empty());
    EXPECT_FALSE(module->core.coil(41));
}

TEST_F(LifecycleTest, AutoTuneStartAndStopAndTheRepaintAfterItEnds) {
    AddModule();
    TestPanel* w = Open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(UntilReady());

    w->Get<QPushButton>("CommandAT", 1)->click();
    EXPECT_EQ(CommStep, 11);
    EXPECT_EQ(CoilAddr, 41);
    EXPECT_TRUE(CoilValue);
    EXPECT_FALSE(MReg[41]);
    // A second click while the first is pending is ignored.
    w->CommandAT_Click(0);
    EXPECT_EQ(CommStep, 11);
    EXPECT_EQ(CoilAddr, 41);

    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(module->core.coil(41));
    ASSERT_TRUE(AdvanceUntil([] { return MReg[41]; }, 5000));
    // A coil that stays on resets nothing.
    sim.clock.advanceMs(3000);
    EXPECT_FALSE(w->filling());

    w->Box(1)->setText(QStringLiteral("321"));
    w->CommandAT_Click(1);
    EXPECT_EQ(CommStep, 11);
    EXPECT_FALSE(CoilValue);
    ASSERT_TRUE(UntilIdle());
    EXPECT_FALSE(module->core.coil(41));
    // The run's end (on to off between two ticks) starts the full repaint again.
    ASSERT_TRUE(AdvanceUntil([] { return !MReg[41]; }, 5000));
    Tick();
    EXPECT_TRUE(w->filling());
    EXPECT_TRUE(w->ButtonsDisabled());
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("60"));
    ASSERT_TRUE(UntilReady());
}

// A window with two auto-tune buttons watches only its two coils.
TEST_F(LifecycleTest, TwoChannelWindowIgnoresTheOtherAutoTuneCoils) {
    AddModule("V3238T");
    TestPanel* w = Open(2);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(UntilReady());
    Tick();
    MReg[42] = true;
    module->core.setCoil(42, true);
    sim.clock.advanceMs(3000);
    module->core.setCoil(42, false);
    sim.clock.advanceMs(3000);
    EXPECT_FALSE(w->filling());
    w->CommandAT_Click(2);
    EXPECT_EQ(CommStep, 0);
}

TEST_F(LifecycleTest, SearchWindowDoubleClickOpensThePanelAndExitBringsItBack) {
    AddModule();
    OpenPanel = [this](int) -> QWidget* {
        auto* made = new TestPanel();
        panel = made;
        return ShowPanel(made);
    };
    search->show();
    search->List1->addItem(QStringLiteral("V3165T"));
    search->List1->setCurrentRow(0);
    search->List1->item(0)->setSelected(true);
    search->List1_DblClick();
    sim.clock.advanceMs(400);
    ASSERT_FALSE(panel.isNull());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(search->isVisible());
    panel->CommandExit_Click();
    EXPECT_TRUE(search->isVisible());
    OpenPanel = nullptr;
}

} // namespace
} // namespace ktrf::lifecycle

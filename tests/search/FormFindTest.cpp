// The search window: captions, the refused search, the panel countdown and the double-click,
// the hooks to windows that come later, and the end of the program.

#include "SearchFixture.h"
#include "search/SerialPortSettings.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"

#include <QMouseEvent>
#include <QPointer>

namespace ktrf {
namespace {

using testsupport::SimModule;

class SearchWindow : public SearchFixture {
protected:
    // A panel that opens (or fails to start and closes itself) when the countdown ends.
    struct PanelProbe {
        int calls = 0;
        int selModule = -1;
        double atMs = -1;
        int portOpenAtCall = -1;
        bool startFails = false;
        std::unique_ptr<QWidget> panel;
    } probe;

    void InstallPanelProbe() {
        OpenPanel = [this](int sel) -> QWidget* {
            ++probe.calls;
            probe.selModule = sel;
            probe.atMs = sim.clock.nowMs();
            probe.portOpenAtCall = sim.line.openCount(1);
            probe.panel = std::make_unique<QWidget>();
            probe.panel->show();
            if (probe.startFails) {
                probe.panel->close();
            }
            return probe.panel.get();
        };
    }

    // Searches with one module per station given, at 19200,n,8,1, until `lines` are listed.
    void SearchUntilListed(int lines) {
        form->CommandFind_Click();
        ASSERT_TRUE(sim.clock.advanceUntil([&] { return form->List1->count() >= lines; },
                                           60'000 * platform::sim::SimClock::kMs));
    }
    void DoubleClickRow(int row) {
        form->List1->setCurrentRow(row);
        form->List1_DblClick();
    }

    void TearDown() override {
        probe.panel.reset();
        SearchFixture::TearDown();
    }
};

TEST_F(SearchWindow, CaptionsAndTitleFollowTheLanguage) {
    const struct {
        std::int16_t language;
        const char* title;
        const char* hint;
        const char* find;
        const char* stop;
        const char* settings;
        const char* oneClick;
    } cases[] = {
        {0, " KTRF", "双击列表查看详细信息", "搜  索", "停止搜索", "搜索配置", "一键设置"},
        {1, " KTRF         Simulated RS-485 adapter (COM1)",
         "Double click the list to view detailed data", "Search", "Stop Search", "Search Settings",
         "One click settings"},
        {2, " KTRF", "双击列表查看详细信息", "搜  索", "停止搜索", "搜索配置", "一键设置"},
    };
    for (const auto& c : cases) {
        Language = c.language;
        FormFind window;
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.Label1->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(window.CommandFind->text(), QString::fromUtf8(c.find));
        EXPECT_EQ(window.CommandStopFind->text(), QString::fromUtf8(c.stop));
        EXPECT_EQ(window.CommandCommFig->text(), QString::fromUtf8(c.settings));
        EXPECT_EQ(window.CommandSetAll->text(), QString::fromUtf8(c.oneClick));
        EXPECT_EQ(window.Label2->text(),
                  QStringLiteral("ModuleName  |   Ver   |  Address  |  Baudrate  |  Format  |  "
                                 "Description                 "));
        EXPECT_TRUE(window.Label3->text().isEmpty());
        EXPECT_TRUE(window.CommandStopFind->isHidden());
        EXPECT_TRUE(window.ProgressBar1->isHidden());
        EXPECT_TRUE(window.Timer1.enabled());
        EXPECT_EQ(window.Timer1.interval(), 100);
        EXPECT_TRUE(QFontInfo(window.List1->font()).fixedPitch());
    }
}

// The result list, the buttons and the progress bar are whole, idle with modules listed and
// during a search, and so is the error window, in either language and at whatever scale the
// run has.
TEST_F(SearchWindow, IsDrawnWholeWithModulesListedAndDuringASearch) {
    const testsupport::ProgramFonts fonts;
    SimModule m1(sim.line, 0x2200, 1, Line("19200,n,8,1"));
    SimModule m2(sim.line, 0x1001, 2, Line("19200,n,8,1"));
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(language);
        form.reset();
        Language = language;
        form = std::make_unique<FormFind>();
        BaudMask = 8;
        FormatMask = 1;
        form->show();
        ASSERT_TRUE(SearchToTheEnd());
        form->List1->setCurrentRow(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::DrawingFaults(*form), QStringList());
        form->CommandFind_Click();
        sim.clock.advanceMs(20 * kTick);
        QCoreApplication::processEvents();
        EXPECT_TRUE(form->ProgressBar1->isVisible());
        EXPECT_EQ(testsupport::DrawingFaults(*form), QStringList());
        form->CommandStopFind_Click();
        sim.clock.advanceMs(kTick);
        // And the window that tells why a search was refused.
        FindErrMsg = QStringLiteral("Baud rate or data format not selected!");
        FormErr* err = FormErr::Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::DrawingFaults(*err), QStringList());
        err->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SearchWindow, LoadsTheSearchSettingsFile) {
    ResetSharedState();
    BaudMask = 24;
    FormatMask = 3;
    SaveSysInf();
    BaudMask = FormatMask = 0;
    FormFind window;
    EXPECT_EQ(BaudMask, 24);
    EXPECT_EQ(FormatMask, 3);
}

TEST_F(SearchWindow, ASearchWithoutABaudRateOrAFormatIsRefused) {
    const struct {
        std::int16_t baudMask;
        std::int16_t formatMask;
    } cases[] = {{0, 1}, {8, 0}, {0, 0}};
    for (const auto& c : cases) {
        delete FormErr::Loaded();
        BaudMask = c.baudMask;
        FormatMask = c.formatMask;
        form->CommandFind_Click();
        ASSERT_NE(FormErr::Loaded(), nullptr);
        EXPECT_FALSE(FormErr::Loaded()->isHidden());
        EXPECT_EQ(FormErr::Loaded()->Label1->text(), FindErrMsg);
        EXPECT_EQ(form->Engine(), nullptr);
        EXPECT_TRUE(Idle());
        sim.clock.advanceMs(10 * kTick);
        EXPECT_TRUE(sim.line.sent().empty());
    }
    // An open error window is only brought forward; it keeps what it shows.
    FormErr::Loaded()->Label1->setText(QStringLiteral("earlier text"));
    form->CommandFind_Click();
    EXPECT_EQ(FormErr::Loaded()->Label1->text(), QStringLiteral("earlier text"));
}

TEST_F(SearchWindow, ADoubleClickDuringASearchStopsItAndOpensThePanelAfterTheCountdown) {
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    SimModule b(sim.line, 0x2202, 4, Line("19200,n,8,1"));
    InstallPanelProbe();
    form->show();
    SearchUntilListed(2);
    ASSERT_TRUE(Searching());

    const double clickedAt = sim.clock.nowMs();
    DoubleClickRow(1);
    EXPECT_TRUE(Idle()) << "the buttons return to idle at once";
    EXPECT_TRUE(SearchStop);
    EXPECT_EQ(form->LoadWait, 1);
    EXPECT_EQ(SelModule, 1);

    ASSERT_TRUE(sim.clock.advanceUntil([&] { return probe.calls > 0; },
                                       1000 * platform::sim::SimClock::kMs));
    EXPECT_GT(probe.atMs - clickedAt, 200.0);
    EXPECT_LE(probe.atMs - clickedAt, 300.0);
    EXPECT_EQ(probe.selModule, 1);
    EXPECT_EQ(probe.portOpenAtCall, 0) << "the search has let go of the port";
    EXPECT_EQ(form->Engine(), nullptr);
    // The model's range and scan flags are set before the panel starts.
    EXPECT_EQ(DRegEnd, 99);
    EXPECT_EQ(MRegEnd, 79);
    EXPECT_TRUE(DMonitor[99]);
    EXPECT_FALSE(DMonitor[100]);
    EXPECT_EQ(probe.panel->windowTitle(), QStringLiteral("V3238T"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->LoadWait, 255);
    EXPECT_EQ(form->List1->count(), 2) << "the results stay";

    sim.clock.advanceMs(1000);
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(SearchWindow, ASecondDoubleClickRestartsTheCountdownForItsRow) {
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    SimModule b(sim.line, 0x2202, 4, Line("19200,n,8,1"));
    InstallPanelProbe();
    SearchUntilListed(2);
    DoubleClickRow(0);
    sim.clock.advanceMs(150);
    ASSERT_EQ(probe.calls, 0);
    const double secondAt = sim.clock.nowMs();
    DoubleClickRow(1);
    EXPECT_EQ(form->LoadWait, 1);
    sim.clock.advanceMs(400);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.selModule, 1);
    EXPECT_GT(probe.atMs - secondAt, 200.0);
    EXPECT_EQ(DRegEnd, 99) << "the range of the second row's model";
}

// The search window with no search running wakes nobody, before a search and after one.
TEST_F(SearchWindow, NoTimerRunsWhileNoSearchRuns) {
    const auto eventsIn10s = [this] {
        const auto before = sim.clock.eventsRun();
        sim.clock.advanceMs(10'000);
        return sim.clock.eventsRun() - before;
    };
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    sim.clock.advanceMs(1000); // the window's first tick finds nothing to count down
    EXPECT_EQ(eventsIn10s(), 0U);
    SearchUntilListed(1);
    form->CommandStopFind_Click();
    sim.clock.advanceMs(kTick);
    ASSERT_TRUE(Idle());
    ASSERT_EQ(form->Engine(), nullptr);
    sim.clock.advanceMs(1000); // the ended engine is reaped
    EXPECT_EQ(eventsIn10s(), 0U);
    // A double-click brings the countdown back, and the panel opens after it.
    InstallPanelProbe();
    DoubleClickRow(0);
    sim.clock.advanceMs(300);
    EXPECT_EQ(probe.calls, 1);
}

TEST_F(SearchWindow, ADoubleClickOnNoModuleStopsTheSearchAndOpensNothing) {
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    InstallPanelProbe();
    SearchUntilListed(1);
    form->List1->setCurrentRow(-1);
    form->List1_DblClick();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(form->LoadWait, 0);
    sim.clock.advanceMs(kTick);
    EXPECT_EQ(form->Engine(), nullptr);
    // A row whose model text is empty counts as no module.
    form->List1->addItem(QStringLiteral("not a result"));
    DoubleClickRow(1);
    sim.clock.advanceMs(1000);
    EXPECT_EQ(probe.calls, 0);
}

TEST_F(SearchWindow, ASearchDuringTheCountdownOpensNoPanel) {
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    InstallPanelProbe();
    SearchUntilListed(1);
    DoubleClickRow(0);
    sim.clock.advanceMs(kTick + 10); // the stopped engine has gone
    ASSERT_EQ(form->Engine(), nullptr);
    form->CommandFind_Click();
    EXPECT_EQ(form->LoadWait, 0);
    sim.clock.advanceMs(1000);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_TRUE(Searching());
}

TEST_F(SearchWindow, TheCountdownOpensNothingForARowClearedSinceTheDoubleClick) {
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    InstallPanelProbe();
    SearchUntilListed(1);
    DoubleClickRow(0);
    ModuleName[0].clear();
    sim.clock.advanceMs(400);
    EXPECT_EQ(probe.calls, 0);
    EXPECT_EQ(form->LoadWait, 0);
}

TEST_F(SearchWindow, WithoutPanelsTheCountdownEndsWithTheSearchWindowShown) {
    SimModule a(sim.line, 0x1000, 3, Line("19200,n,8,1"));
    form->show();
    SearchUntilListed(1);
    DoubleClickRow(0);
    sim.clock.advanceMs(300);
    EXPECT_EQ(form->LoadWait, 255);
    EXPECT_EQ(DRegEnd, 85);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(SearchWindow, APanelThatFailsToStartLeavesTheSearchWindowShown) {
    SimModule a(sim.line, 0x2203, 3, Line("19200,n,8,1"));
    InstallPanelProbe();
    probe.startFails = true;
    form->show();
    SearchUntilListed(1);
    DoubleClickRow(0);
    sim.clock.advanceMs(300);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.panel->windowTitle().isEmpty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->LoadWait, 255);
}

TEST_F(SearchWindow, ADoubleClickWhileAPanelStartsUpOpensNoSecondPanel) {
    // The panel's start-up lets the message loop run; a double-click handled in there must
    // not count down to a second panel on the same port.
    SimModule a(sim.line, 0x1001, 3, Line("19200,n,8,1"));
    SimModule b(sim.line, 0x2202, 4, Line("19200,n,8,1"));
    InstallPanelProbe();
    const auto opens = OpenPanel;
    OpenPanel = [&](int sel) -> QWidget* {
        QWidget* panel = opens(sel);
        DoubleClickRow(1);
        return panel;
    };
    form->show();
    SearchUntilListed(2);
    DoubleClickRow(0);
    sim.clock.advanceMs(300);
    ASSERT_EQ(probe.calls, 1);
    EXPECT_EQ(form->LoadWait, 255);
    sim.clock.advanceMs(1000);
    EXPECT_EQ(probe.calls, 1);
}

// Only a left double-click on a selected line opens a panel. Below the lines Qt clears the
// selection but keeps the current row, which must not be taken for the click's line.
TEST_F(SearchWindow, OnlyALeftDoubleClickOnALineReachesTheHandler) {
    const struct {
        const char* name;
        Qt::MouseButton button;
        bool onTheLine;
        bool opens;
    } cases[] = {
        {"left on the line", Qt::LeftButton, true, true},
        {"left below the lines", Qt::LeftButton, false, false},
        {"right on the line", Qt::RightButton, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        probe = {};
        SimModule a(sim.line, 0x2200, 3, Line("19200,n,8,1"));
        InstallPanelProbe();
        form->show();
        SearchUntilListed(1);
        form->CommandStopFind_Click();
        sim.clock.advanceMs(kTick + 10);
        // The line was current and selected before: a click elsewhere must not reuse it.
        form->List1->setCurrentRow(0);
        QWidget* viewport = form->List1->viewport();
        const QRect line = form->List1->visualItemRect(form->List1->item(0));
        const QPointF at =
            c.onTheLine ? QPointF(line.center()) : QPointF(line.center().x(), line.bottom() + 40);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                        QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), c.button,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : c.button,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        }
        EXPECT_EQ(form->LoadWait, c.opens ? 1 : 0);
        sim.clock.advanceMs(300);
        EXPECT_EQ(probe.calls, c.opens ? 1 : 0);
        probe.panel.reset();
        form->show();
        form->LoadWait = 0;
    }
}

TEST_F(SearchWindow, ClosingTheWindowEndsTheProgramEvenDuringASearch) {
    form->show();
    form->CommandFind_Click();
    sim.clock.advanceMs(10 * kTick);
    form->close();
    EXPECT_EQ(sim.programEnd.endCalls, 1);
    EXPECT_FALSE(form->Timer1.enabled());
}

TEST_F(SearchWindow, ACloseRequestWhileTheWindowIsDisabledIsIgnored) {
    form->show();
    form->CommandCommFig->click();
    ASSERT_FALSE(form->isEnabled());
    EXPECT_FALSE(form->close());
    EXPECT_EQ(sim.programEnd.endCalls, 0);
    EXPECT_TRUE(form->Timer1.enabled());
    EXPECT_TRUE(form->isVisible());
    SerialPortSettings::Loaded()->close();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(sim.programEnd.endCalls, 1);
}

TEST_F(SearchWindow, SearchSettingsDisableTheWindowUntilTheyClose) {
    form->show();
    form->CommandCommFig->click();
    EXPECT_FALSE(form->isEnabled());
    ASSERT_NE(SerialPortSettings::Loaded(), nullptr);
    EXPECT_TRUE(SerialPortSettings::Loaded()->isVisible());
    SerialPortSettings::Loaded()->close();
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(SearchWindow, OneClickRightAfterStopFindsThePortReleased) {
    // Stop re-enables the button at once, while the engine holds the port until its next
    // tick: the one-click setup must not start on a port the search still has open.
    int openAtShow = -1;
    ShowSetInitModule = [&](QWidget*) { openAtShow = sim.line.openCount(1); };
    form->CommandFind_Click();
    sim.clock.advanceMs(10 * kTick + 10);
    ASSERT_EQ(sim.line.openCount(1), 1);
    form->CommandStopFind_Click();
    ASSERT_NE(form->Engine(), nullptr);
    form->CommandSetAll->click();
    EXPECT_EQ(openAtShow, 0);
    EXPECT_EQ(form->Engine(), nullptr);
    EXPECT_FALSE(SearchStop);
    EXPECT_FALSE(form->isEnabled());
}

// Ending the stopped search lets the message loop run: a Search clicked meanwhile wins, and
// the one-click setup is not opened over a search that holds the port.
TEST_F(SearchWindow, ASearchClickedWhileTheOldSearchEndsKeepsOneClickSettingsClosed) {
    int shown = 0;
    ShowSetInitModule = [&](QWidget*) { ++shown; };
    form->CommandFind_Click();
    sim.clock.advanceMs(10 * kTick + 10);
    form->CommandStopFind_Click();
    ASSERT_NE(form->Engine(), nullptr);
    sim.clock.schedule(sim.clock.now(), [&] { form->CommandFind_Click(); });
    form->CommandSetAll_Click();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(form->isEnabled());
    ASSERT_NE(form->Engine(), nullptr);
    EXPECT_TRUE(form->Engine()->Loaded());
    EXPECT_TRUE(Searching());
}

TEST_F(SearchWindow, OneClickSettingsCancelsAPendingPanelCountdown) {
    SimModule a(sim.line, 0x2200, 3, Line("19200,n,8,1"));
    InstallPanelProbe();
    ShowSetInitModule = [](QWidget*) {};
    SearchUntilListed(1);
    DoubleClickRow(0);
    ASSERT_EQ(form->LoadWait, 1);
    form->CommandSetAll_Click();
    EXPECT_EQ(form->LoadWait, 0);
    sim.clock.advanceMs(1000);
    EXPECT_EQ(probe.calls, 0);
}

TEST_F(SearchWindow, OneClickSettingsWaitsForItsWindow) {
    form->CommandSetAll->click();
    EXPECT_TRUE(form->isEnabled()) << "nothing to open yet";

    QWidget* given = nullptr;
    ShowSetInitModule = [&](QWidget* searchWindow) { given = searchWindow; };
    form->CommandSetAll->click();
    EXPECT_EQ(given, form.get());
    EXPECT_FALSE(form->isEnabled());
}

} // namespace
} // namespace ktrf

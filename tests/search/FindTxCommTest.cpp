// The bus search on the simulated line: what is found, in which order, how long it takes,
// and how it ends.

#include "SearchFixture.h"

namespace ktrf {
namespace {

using testsupport::SimModule;

// Tests here set the shared search globals (BaudMask, FormatMask, SearchRange, LocalEnable) before
// a Search click and move time only by advancing sim.clock, so every tick count and poll time
// below is exact.
class BusSearch : public SearchFixture {};

TEST_F(BusSearch, FindsEveryModuleAtItsOwnSettingInSearchOrder) {
    // 19200 first, then the other rates in bit order; formats in bit order at each rate. An
    // n,8,1 module also hears n,8,2 (the receiver checks one stop bit) and is listed twice.
    SimModule c(sim.line, 0x2200, 1, Line("19200,o,8,1"));
    SimModule b(sim.line, 0x1001, 12, Line("115200,e,8,1"));
    SimModule a(sim.line, 0x2202, 5, Line("9600,n,8,1"));
    SimModule d(sim.line, 0x2206, 255, Line("4800,n,8,2"));
    SimModule e(sim.line, 0x2203, 100, Line("57600,n,8,1"));
    c.core.setVersion(226);
    b.core.setVersion(100);
    a.core.setVersion(1000);
    d.core.setVersion(5);
    e.core.setVersion(312);
    // Six rate bits and four format bits give 24 line settings, which is where the 24 × 255 poll
    // count below comes from.
    BaudMask = 0x3F;
    FormatMask = 0x0F;

    ASSERT_TRUE(SearchToTheEnd());

    // Modules are listed in the order the search met their settings, not the order they were made.
    // Station numbers are right-aligned to three characters and rates to six. The 4800 module set
    // to n,8,2 is listed under both formats too.
    const QStringList expected{
        ListLine("V3165T", "2.26", "  1", " 19200", "o,8,1", kTC4),
        ListLine("K4210R", "1.00", " 12", "115200", "e,8,1", kRTD4),
        ListLine("V3238R", "3.12", "100", " 57600", "n,8,1", kRTD2),
        ListLine("V3238R", "3.12", "100", " 57600", "n,8,2", kRTD2),
        ListLine("V3238T", "1.00", "  5", "  9600", "n,8,1", kTC2),
        ListLine("V3238T", "1.00", "  5", "  9600", "n,8,2", kTC2),
        ListLine("V3338T", "5.5", "255", "  4800", "n,8,1", kTC2),
        ListLine("V3338T", "5.5", "255", "  4800", "n,8,2", kTC2),
    };
    EXPECT_EQ(Lines(), expected);

    // The stored tables keep the raw version number and the bare station text, where the list line
    // shows them formatted.
    const struct {
        const char* name;
        std::int16_t ver;
        const char* addr;
        std::int32_t baud;
        const char* format;
    } rows[] = {{"V3165T", 226, "1", 19200, "o,8,1"},   {"K4210R", 100, "12", 115200, "e,8,1"},
                {"V3238R", 312, "100", 57600, "n,8,1"}, {"V3238R", 312, "100", 57600, "n,8,2"},
                {"V3238T", 1000, "5", 9600, "n,8,1"},   {"V3238T", 1000, "5", 9600, "n,8,2"},
                {"V3338T", 5, "255", 4800, "n,8,1"},    {"V3338T", 5, "255", 4800, "n,8,2"}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        EXPECT_EQ(ModuleName[r], QString::fromLatin1(rows[r].name)) << r;
        EXPECT_EQ(ModuleVer[r], rows[r].ver) << r;
        EXPECT_EQ(ModuleAddr[r], QString::fromLatin1(rows[r].addr)) << r;
        EXPECT_EQ(ModuleBaud[r], rows[r].baud) << r;
        EXPECT_EQ(ModuleFormat[r], QString::fromLatin1(rows[r].format)) << r;
    }
    // Eight answers fill rows 0 to 7; an empty row 8 shows that nothing more was stored.
    EXPECT_TRUE(ModuleName[8].isEmpty());

    // Model code and version of station 1, then of every other station in turn.
    ASSERT_FALSE(sim.line.sent().empty());
    // The first request goes to station 01 with function 03; its last two bytes are the frame's
    // CRC.
    EXPECT_EQ(sim.line.sent().front().bytes.toHex(), QByteArray("010300000002c40b"));
    // After the last setting, the buffer still holds the request to station ff, 255.
    EXPECT_EQ(TxBuf.left(6).toHex(), QByteArray("ff0300000002")) << "the last request stays";
    EXPECT_TRUE(FrameIntact(TxBuf));

    // Every line setting polls stations 1..255 in order.
    const auto polls = Polls();
    // 24 settings × 255 stations = 6120 polls. No setting is cut short because a module answered
    // at it.
    ASSERT_EQ(polls.size(), 24U * 255U);
    QStringList order;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        // Poll i goes to station i % 255 + 1. For example, poll 255 is station 1 of the second
        // setting.
        EXPECT_EQ(polls[i].station, static_cast<int>(i % 255) + 1);
        if (i % 255 == 0) {
            // The first poll of each block of 255 names that block's line setting.
            order << polls[i].settings;
        }
    }
    QStringList expectedOrder;
    // Rates are the outer loop and formats the inner one: all four formats at a rate come before
    // the next rate.
    for (const char* baud : {"19200", "115200", "57600", "38400", "9600", "4800"}) {
        for (const char* format : {"n,8,1", "n,8,2", "o,8,1", "e,8,1"}) {
            expectedOrder << QStringLiteral("%1,%2").arg(baud, format);
        }
    }
    EXPECT_EQ(order, expectedOrder);

    // The end: port released, window idle, stop request cleared.
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_FALSE(CommRun);
    EXPECT_FALSE(SearchStop);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_TRUE(sim.boxes.shown.empty());
}

TEST_F(BusSearch, OneLineSettingOfTheFullRangeTakes259Ticks) {
    // Close, idle, open, idle, then one station per tick; without 19200 the first tick only
    // moves on to the next rate.
    const struct {
        std::int16_t baudMask;
        int firstPollTick;
    } cases[] = {{8, 5}, {16, 6}};
    // Mask 8 starts at 19200 and first polls at tick 5. Mask 16 lacks it, so its first tick only
    // moves on, and its first poll comes at tick 6.
    for (const auto& c : cases) {
        ResetSharedState();
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        BaudMask = c.baudMask;
        FormatMask = 1;
        sim.line.clearSent();
        const double t0 = sim.clock.nowMs();
        form->CommandFind_Click();
        // Stations 1 to 255 take one tick each, so the last poll is 254 ticks after the first:
        // tick 259 for mask 8.
        sim.clock.advanceMs((c.firstPollTick + 254) * kTick);
        const auto polls = Polls();
        ASSERT_EQ(polls.size(), 255U);
        EXPECT_DOUBLE_EQ(polls.front().atMs - t0, c.firstPollTick * kTick);
        EXPECT_DOUBLE_EQ(polls.back().atMs - t0, (c.firstPollTick + 254) * kTick);
        EXPECT_EQ(form->Label3->text(), QStringLiteral("61"));
        // The bar stops one short of its maximum.
        EXPECT_EQ(form->ProgressBar1->maximum(), 255);
        EXPECT_EQ(form->ProgressBar1->value(), 254);
        // One tick finds the pass over, the next ends the search.
        sim.clock.advanceMs(kTick);
        // After the last poll the engine stays for one tick and is gone after the next.
        EXPECT_NE(form->Engine(), nullptr);
        sim.clock.advanceMs(kTick);
        EXPECT_EQ(form->Engine(), nullptr);
        // Those two closing ticks send no poll.
        EXPECT_EQ(Polls().size(), 255U);
        EXPECT_TRUE(Idle());
    }
}

TEST_F(BusSearch, PartialRangePollsOnlyTheMarkedStations) {
    SearchRange = 1;
    LocalEnable[0] = (1 << 0) | (1 << 4); // stations 1 and 5
    // Station 255, and the map's last bit, which stands for no station but is counted.
    LocalEnable[7] = static_cast<std::int32_t>(0xC0000000u);
    LocalEnable[8] = -1; // not a station map word
    FormatMask = 3;
    SimModule m(sim.line, 0x1000, 5, Line("19200,n,8,1"));

    form->CommandFind_Click();
    // Four set bits (stations 1, 5, 255 and the map's last bit) times one rate times two formats.
    // LocalEnable[8] adds nothing.
    EXPECT_EQ(form->ProgressBar1->maximum(), 4 * 1 * 2);
    ASSERT_TRUE(sim.clock.advanceUntil([this] { return form->Engine() == nullptr; },
                                       60'000 * platform::sim::SimClock::kMs));
    const auto polls = Polls();
    // Three real stations at two formats make six polls; the last bit counts toward the bar but is
    // never polled.
    ASSERT_EQ(polls.size(), 6U);
    const int stations[] = {1, 5, 255, 1, 5, 255};
    for (std::size_t i = 0; i < polls.size(); ++i) {
        EXPECT_EQ(polls[i].station, stations[i]);
    }
    // Three consecutive ticks per line setting.
    EXPECT_DOUBLE_EQ(polls[1].atMs - polls[0].atMs, kTick);
    EXPECT_DOUBLE_EQ(polls[2].atMs - polls[1].atMs, kTick);
    // The station 5 module answers at both formats and is listed twice.
    EXPECT_EQ(Lines().size(), 2);
}

TEST_F(BusSearch, PartialRangeWithoutAMarkedStationOpensEachSettingAndPollsNothing) {
    SearchRange = 1;
    FormatMask = 3;
    form->CommandFind_Click();
    // With no station marked, the bar's maximum is 1 rather than 0.
    EXPECT_EQ(form->ProgressBar1->maximum(), 1);
    EXPECT_TRUE(Searching());
    // Tick 3 opens the first setting; tick 7 the second; tick 9 finds nothing left.
    sim.clock.advanceMs(3 * kTick);
    EXPECT_EQ(sim.line.openCount(1), 1);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    // This goes 1 ms past tick 4, and the port has still been opened only once.
    sim.clock.advanceMs(kTick + 1);
    EXPECT_EQ(sim.line.openCount(1), 1);
    sim.clock.advanceMs(3 * kTick);
    EXPECT_EQ(sim.line.openCount(1), 1);
    EXPECT_EQ(form->Label3->text(), QStringLiteral("45"));
    sim.clock.advanceMs(3 * kTick);
    // By tick 10 the engine is gone and the port closed, without a single poll at either setting.
    EXPECT_EQ(form->Engine(), nullptr);
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_TRUE(Polls().empty());
    EXPECT_TRUE(Idle());
}

TEST_F(BusSearch, AModuleAnsweringFromAnotherStationIsListedUnderThatStation) {
    SimModule m(sim.line, 0x2201, 7, Line("19200,n,8,1"));
    m.core.setVersion(226);
    // The module polled at station 7 answers as station 8.
    m.misbehave(SimModule::Fault::OtherStation);
    ASSERT_TRUE(SearchToTheEnd());
    // The listed station comes from the answer, not from the poll, so the list shows 8.
    EXPECT_EQ(Lines(), QStringList{ListLine("V3165R", "2.26", "  8", " 19200", "n,8,1", kRTD4)});
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("8"));
}

TEST_F(BusSearch, RejectedAnswersListNothingAndTheSearchGoesOn) {
    const struct {
        SimModule::Fault fault;
        std::uint8_t commState; // after the answer has been judged
    } cases[] = {{SimModule::Fault::BadCrc, 1},
                 {SimModule::Fault::OtherFunction, 1},
                 {SimModule::Fault::Silent, 4},
                 {SimModule::Fault::Late, 4}};
    // A wrong answer that arrives (bad CRC, other function) leaves CommState 1. No answer in time
    // (silent, late) leaves 4.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        SimModule faulty(sim.line, 0x2202, 3, Line("19200,n,8,1"));
        SimModule good(sim.line, 0x2203, 4, Line("19200,n,8,1"));
        faulty.misbehave(c.fault);
        faulty.lateByMs = 200; // after the next poll has cleared the input
        form->CommandFind_Click();
        // Station 3 is polled at tick 7; judge its answer just before tick 8.
        sim.clock.advanceMs(8 * kTick - 1);
        EXPECT_EQ(CommState, c.commState);
        ASSERT_TRUE(sim.clock.advanceUntil([this] { return form->Engine() == nullptr; },
                                           60'000 * platform::sim::SimClock::kMs));
        // Whatever station 3 did, only station 4 ends up listed.
        EXPECT_EQ(Lines(),
                  QStringList{ListLine("V3238R", "2.26", "  4", " 19200", "n,8,1", kRTD2)});
    }
}

// Answers made up byte by byte, to reach the checks a module's own answers never reach.
class CraftedPeer final : public platform::sim::SimPeer {
public:
    // The peer attaches to port 1 here and detaches in its destructor, so each loop case's peer
    // leaves the line when that case ends.
    CraftedPeer(platform::sim::SimSerialLine& line, int station, QByteArray answer)
        : line_(line), station_(station), answer_(std::move(answer)) {
        line_.attach(1, this);
    }
    ~CraftedPeer() override { line_.detach(this); }
    void onMasterBlock(const QByteArray& bytes, const platform::LineSettings& settings,
                       platform::sim::SimSerialLine& line, int port) override {
        // The peer answers only blocks whose first byte is its station, at the master's own
        // settings and with no delay.
        if (static_cast<std::uint8_t>(bytes.at(0)) == station_) {
            line.peerSend(port, answer_, settings, 0);
        }
    }

private:
    platform::sim::SimSerialLine& line_;
    int station_;
    QByteArray answer_;
};

// Turns the hex into bytes and appends the CRC, framed as a module would frame it.
QByteArray Framed(const char* hex) {
    QByteArray f = QByteArray::fromHex(hex);
    AppendCrc(f);
    return f;
}

// A well-formed start padded to `total` bytes, CRC included.
QByteArray Padded(const char* hex, int total) {
    // Filler bytes of 0x55 make the frame `total` long with its two CRC bytes. For example, a
    // 7-byte start padded to 512 gets 503 filler bytes.
    QByteArray f = QByteArray::fromHex(hex);
    f.append(QByteArray(total - 2 - f.size(), '\x55'));
    AppendCrc(f);
    return f;
}

TEST_F(BusSearch, JudgesEachAnswerByItsBytes) {
    const struct {
        const char* name;
        QByteArray answer;
        int threshold; // 0: the engine's own
        std::uint8_t commState;
        const char* line; // nullptr: nothing listed
    } cases[] = {
        {"known model", Framed("020304220200e2"), 0, 2, "V3238T            2.26"},
        {"negative version", Framed("0203042202ffff"), 0, 2, "V3238T            -.-1"},
        {"unknown model: accepted, not listed", Framed("020304123400e2"), 0, 2, nullptr},
        {"another function", Framed("020404220200e2"), 0, 1, nullptr},
        {"byte count not checked", Framed("020399220200e2"), 0, 2, "V3238T            2.26"},
        // Blocks the engine's own threshold never hands over whole.
        {"512 bytes", Padded("020304220200e2", 512), 512, 1, nullptr},
        {"511 bytes", Padded("020304220200e2", 511), 511, 2, "V3238T            2.26"},
        {"too short for a model code", Framed("020322"), 5, 1, nullptr},
    };
    // CommState 2 goes with answers the cases call accepted, 1 with rejected ones. An accepted
    // answer from an unknown model leaves the list and ModuleName empty. A version of ff ff shows
    // as -.-1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSharedState();
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        BaudMask = 8;
        FormatMask = 1;
        SearchRange = 1;
        // Only station 2 (bit 1) is marked, at one rate and one format, so the single poll comes
        // at tick 5.
        LocalEnable[0] = 1 << 1; // station 2 only
        sim.line.clearSent();
        CraftedPeer peer(sim.line, 2, c.answer);
        form->CommandFind_Click();
        // Station 2 is polled at tick 5; the search ends at tick 7, which leaves CommState.
        sim.clock.advanceMs(5 * kTick);
        ASSERT_EQ(Polls().size(), 1U);
        if (c.threshold != 0) {
            // Set after the poll and before the answer is judged, so this threshold decides
            // whether the block is handed over whole: 512 bytes is rejected and 511 accepted.
            form->Engine()->MSCommZ.setRThreshold(c.threshold);
        }
        sim.clock.advanceMs(2 * kTick);
        ASSERT_EQ(form->Engine(), nullptr);
        EXPECT_EQ(CommState, c.commState);
        if (c.line) {
            ASSERT_EQ(form->List1->count(), 1);
            EXPECT_TRUE(Lines()[0].startsWith(QString::fromLatin1(c.line)))
                << Lines()[0].toStdString();
            // The address comes from the answer's first byte, 02.
            EXPECT_EQ(ModuleAddr[0], QStringLiteral("2"));
        } else {
            EXPECT_EQ(form->List1->count(), 0);
            EXPECT_TRUE(ModuleName[0].isEmpty());
        }
    }
}

TEST_F(BusSearch, AnswersBeyondTheResultTableAreDroppedAndTheSearchGoesOn) {
    std::vector<std::unique_ptr<SimModule>> modules;
    // One module at every station, each heard at both formats.
    for (int station = 1; station <= 255; ++station) {
        modules.push_back(
            std::make_unique<SimModule>(sim.line, 0x2202, station, Line("19200,n,8,1")));
    }
    // 255 stations × 2 formats = 510 answers, more than the list holds.
    FormatMask = 3; // 510 answers
    ASSERT_TRUE(SearchToTheEnd());
    EXPECT_EQ(Polls().size(), 510U);
    // The list stops at kModuleRows; later answers are dropped, while all 510 polls still go out.
    ASSERT_EQ(form->List1->count(), kModuleRows);
    EXPECT_EQ(ModuleAddr[254], QStringLiteral("255"));
    EXPECT_EQ(ModuleFormat[254], QStringLiteral("n,8,1"));
    // Row 255 is station 1 at n,8,2, so row 256 is station 2 at that format: the stored table runs
    // past the first setting's rows.
    EXPECT_EQ(ModuleAddr[256], QStringLiteral("2"));
    EXPECT_EQ(ModuleFormat[256], QStringLiteral("n,8,2"));
    EXPECT_TRUE(Idle());
}

TEST_F(BusSearch, APortThatWillNotOpenEndsTheSearchWithTheErrorWindow) {
    const struct {
        std::int16_t language;
        bool heldElsewhere; // else: a COM number the machine lacks
        const char* text;
    } cases[] = {{0, true, "串口启动失败"},
                 {1, true, "Serial port startup failed"},
                 {2, false, "Serial port startup failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Deletes any error window left from the previous case, so Loaded() below can only be this
        // case's window.
        delete FormErr::Loaded();
        sim.boxes.shown.clear();
        sim.line.clearSent();
        Language = c.language;
        BaudMask = 0x3F;
        FormatMask = 0x0F;
        sim.line.setHeldElsewhere(1, c.heldElsewhere);
        // COM1 held by another program, or an adapter name whose COM9 the simulated machine lacks.
        ComName = c.heldElsewhere ? QStringLiteral("Simulated RS-485 adapter (COM1)")
                                  : QStringLiteral("Gone adapter (COM9)");
        form->CommandFind_Click();
        // Tick 3 tries to open the port; the search ends at the next tick.
        sim.clock.advanceMs(3 * kTick);
        ASSERT_EQ(sim.boxes.shown.size(), 1U);
        // The message box text is the same for both causes. The error window's label follows
        // Language: 0 gives Chinese, 1 and 2 give English.
        EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  串口被占用！         "));
        ASSERT_NE(FormErr::Loaded(), nullptr);
        EXPECT_FALSE(FormErr::Loaded()->isHidden());
        EXPECT_EQ(FormErr::Loaded()->Label1->text(), QString::fromUtf8(c.text));
        // The search still counts as running until the next tick ends it.
        EXPECT_TRUE(Searching());
        sim.clock.advanceMs(kTick);
        EXPECT_EQ(form->Engine(), nullptr);
        EXPECT_TRUE(Idle());
        // No other line setting is tried.
        sim.clock.advanceMs(20 * kTick);
        EXPECT_EQ(sim.boxes.shown.size(), 1U);
        // No request went out on any line setting.
        EXPECT_TRUE(sim.line.sent().empty());
        // Frees the port so the next case starts with it available.
        sim.line.setHeldElsewhere(1, false);
    }
}

TEST_F(BusSearch, StopEndsTheSearchAtTheNextTickAndKeepsTheResults) {
    SimModule m(sim.line, 0x1000, 2, Line("19200,n,8,1"));
    form->CommandFind_Click();
    // Ten ticks cover station 2's poll at tick 6, so the module is listed before Stop.
    sim.clock.advanceMs(10 * kTick);
    ASSERT_EQ(form->List1->count(), 1);
    // The click puts the window back to idle at once and sets SearchStop; the engine itself stays
    // until its next tick.
    form->CommandStopFind->click();
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(SearchStop);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    const auto polled = Polls().size();
    sim.clock.advanceMs(kTick);
    EXPECT_EQ(form->Engine(), nullptr);
    // The ending engine clears SearchStop and closes the port without polling again. The list and
    // ModuleName keep what was found.
    EXPECT_FALSE(SearchStop);
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_EQ(Polls().size(), polled);
    EXPECT_EQ(form->List1->count(), 1);
    EXPECT_EQ(ModuleName[0], QStringLiteral("K4210T"));
}

TEST_F(BusSearch, ANewSearchRightAfterStopEndsTheOldEngineFirst) {
    SimModule m(sim.line, 0x1000, 9, Line("19200,n,8,1"));
    form->CommandFind_Click();
    // Twenty ticks and 10 ms cover station 9's poll at tick 13, so its module is listed.
    sim.clock.advanceMs(20 * kTick + 10);
    ASSERT_EQ(form->List1->count(), 1);
    FindTxComm* old = form->Engine();
    form->CommandStopFind_Click();
    // Within the old engine's 150 ms.
    sim.clock.advanceMs(50);
    ASSERT_EQ(form->Engine(), old);
    ASSERT_EQ(sim.line.openCount(1), 1);
    form->CommandFind_Click();
    EXPECT_NE(form->Engine(), nullptr);
    // The new click ends the old engine before starting its own, so the port is closed here. The
    // new engine later opens it without the in-use message box.
    EXPECT_EQ(sim.line.openCount(1), 0) << "the old engine has let go of the port";
    EXPECT_TRUE(Searching());
    EXPECT_EQ(form->List1->count(), 0);
    EXPECT_FALSE(SearchStop);

    const double t0 = sim.clock.nowMs();
    sim.line.clearSent();
    ASSERT_TRUE(sim.clock.advanceUntil([this] { return form->Engine() == nullptr; },
                                       60'000 * platform::sim::SimClock::kMs));
    const auto polls = Polls();
    ASSERT_EQ(polls.size(), 255U);
    EXPECT_EQ(polls.front().station, 1);
    // The new search keeps a fresh search's timing: its first poll is at tick 5.
    EXPECT_DOUBLE_EQ(polls.front().atMs - t0, 5 * kTick);
    EXPECT_EQ(form->List1->count(), 1);
    EXPECT_TRUE(sim.boxes.shown.empty()) << "no engine found the port in use";
    sim.clock.advanceMs(100);
    // A further 100 ms later, no ended engine is left waiting to be unloaded.
    EXPECT_EQ(form->UnloadedEngines(), 0U);
}

TEST_F(BusSearch, ASearchClickedWhileTheEngineEndsDoesNotLoseItsWindowState) {
    // The end of a search lets the message loop run; a Search handled in there starts the
    // next search, and the ending engine must leave the window to it.
    SimModule m(sim.line, 0x1000, 1, Line("19200,n,8,1"));
    SearchRange = 1;
    LocalEnable[0] = 1;
    form->CommandFind_Click();
    bool scheduled = false;
    bool insideTheEnd = false;
    sim.clock.advanceUntil(
        [&] {
            // Once the engine reaches FindStep 255, a Search click is scheduled one tick ahead,
            // and only once.
            if (form->Engine() && form->Engine()->FindStep == 255) {
                scheduled = true;
                // Due at the engine's next tick, after it: runs inside the DoEvents of the end.
                sim.clock.scheduleIn(static_cast<platform::sim::SimClock::Nanos>(kTick) *
                                         platform::sim::SimClock::kMs,
                                     [&] {
                                         // Records whether the click lands while the old engine is
                                         // no longer Loaded but still Busy ending.
                                         insideTheEnd = form->Engine() &&
                                                        !form->Engine()->Loaded() &&
                                                        form->Engine()->Busy();
                                         form->CommandFind_Click();
                                     });
            }
            return scheduled;
        },
        60'000 * platform::sim::SimClock::kMs);
    ASSERT_TRUE(scheduled);
    sim.clock.advanceMs(kTick);
    ASSERT_TRUE(insideTheEnd);
    ASSERT_NE(form->Engine(), nullptr);
    // The engine seen now is the new one. It is Loaded, and the window still shows a running
    // search.
    EXPECT_TRUE(form->Engine()->Loaded());
    EXPECT_TRUE(Searching());
    ASSERT_TRUE(sim.clock.advanceUntil([this] { return form->Engine() == nullptr; },
                                       60'000 * platform::sim::SimClock::kMs));
    // The new search lists the module once and leaves the window idle.
    EXPECT_EQ(form->List1->count(), 1);
    EXPECT_TRUE(Idle());
    sim.clock.advanceMs(kTick);
    // The old engine that ended under the click is not left over either.
    EXPECT_EQ(form->UnloadedEngines(), 0U);
}

} // namespace
} // namespace ktrf

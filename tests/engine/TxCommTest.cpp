// The request scheduler and the receive handler against a simulated module, on virtual time.

#include "engine/TxComm.h"

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "engine/CommandTimer.h"
#include "platform/Services.h"
#include "platform/sim/SimPlatform.h"
#include "support/SimModule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

using platform::sim::SimClock;
using testsupport::SimModule;
using Fault = SimModule::Fault;

const QString kPort = QStringLiteral("Simulated RS-485 adapter (COM1)");

platform::LineSettings line(const char* s) {
    return *platform::parseLineSettings(QString::fromLatin1(s));
}

// One request as it went out on the line.
struct Req {
    int station = 0;
    int function = 0;
    int start = 0;
    int count = 0;
    double atMs = 0;
    QString settings;
    QByteArray bytes;

    bool is(int f, int s, int n) const { return function == f && start == s && count == n; }
};

std::ostream& operator<<(std::ostream& os, const Req& r) {
    return os << "(station " << r.station << ", fn " << r.function << ", " << r.start << " x "
              << r.count << " at " << r.atMs << " ms, " << r.settings.toStdString() << ")";
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        engine = std::make_unique<TxComm>();
    }
    void TearDown() override {
        engine.reset();
        UnloadTxComm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    SimModule& addModule(std::uint16_t model, int station, const char* settings, int delay = 0) {
        module = std::make_unique<SimModule>(sim.line, model, station, line(settings), 1, delay);
        for (int k = 2; k < module->core.model().registerCount; ++k) {
            if (k < 95) {
                module->core.setReg(k, static_cast<std::int16_t>(k * 37 - 1000));
            }
        }
        for (int k = 0; k < module->core.model().coilCount; ++k) {
            module->core.setCoil(k, k % 3 == 0);
        }
        return *module;
    }

    // What a panel sets up before it starts the engine on row 0.
    void panelRow(const char* model, int station, const char* settings, int dEnd, int mEnd) {
        const auto s = line(settings);
        SelModule = 0;
        ModuleName[0] = QString::fromLatin1(model);
        ModuleAddr[0] = QString::number(station);
        ModuleBaud[0] = s.baud;
        ModuleFormat[0] = QString::fromLatin1(settings).section(QLatin1Char(','), 1);
        DRegStart = 20;
        DRegEnd = static_cast<std::int16_t>(dEnd);
        MRegStart = 64;
        MRegEnd = static_cast<std::int16_t>(mEnd);
        DMonitor.fill(false);
        MMonitor.fill(false);
        DMonitor.setRange(0, dEnd, true);
        MMonitor.setRange(0, mEnd, true);
        ComName = kPort;
    }

    bool start(const char* settings, const char* interval = "400") {
        QString name = ComName;
        QString s = QString::fromLatin1(settings);
        QString tt = QString::fromLatin1(interval);
        QString address = ModuleAddr[static_cast<std::size_t>(SelModule)];
        return engine->StartComm(name, s, tt, address);
    }

    // Opens a panel on a module at station 1 and lets the first admitted tick come within
    // the next 400 ms step: each step(n) then covers n admitted ticks and their replies.
    void openPanel(const char* model, const char* settings, int dEnd, int mEnd) {
        panelRow(model, 1, settings, dEnd, mEnd);
        ASSERT_TRUE(start(settings));
        sim.clock.advanceMs(200);
    }
    void step(int ticks = 1) { sim.clock.advanceMs(400.0 * ticks); }

    std::vector<Req> sent(std::size_t from = 0) const {
        std::vector<Req> out;
        const auto& all = sim.line.sent();
        for (std::size_t i = from; i < all.size(); ++i) {
            const QByteArray& b = all[i].bytes;
            Req r;
            r.bytes = b;
            r.station = static_cast<std::uint8_t>(b.at(0));
            r.function = static_cast<std::uint8_t>(b.at(1));
            r.start =
                (static_cast<std::uint8_t>(b.at(2)) << 8) | static_cast<std::uint8_t>(b.at(3));
            r.count =
                (static_cast<std::uint8_t>(b.at(4)) << 8) | static_cast<std::uint8_t>(b.at(5));
            r.atMs = static_cast<double>(all[i].at) / SimClock::kMs;
            r.settings = all[i].settings.toString();
            out.push_back(r);
        }
        return out;
    }
    std::size_t sentCount() const { return sim.line.sent().size(); }

    // Values to download; registers 95..99 hold the module's present communication settings
    // (station 1, 19200 baud, no delay, "n,8,1"), as a panel's controls would.
    void fillImages() {
        for (int k = 20; k < 100; ++k) {
            DReg[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(-3 * k + 7);
        }
        setCommImage(1, 4, 0, 0);
        for (int k = 64; k < 84; ++k) {
            MReg[static_cast<std::size_t>(k)] = k % 4 == 1;
        }
    }
    static void setCommImage(int station, int baudCode, int delay, int formatCode) {
        DReg[95] = static_cast<std::int16_t>(station);
        DReg[96] = static_cast<std::int16_t>(baudCode);
        DReg[97] = 0;
        DReg[98] = static_cast<std::int16_t>(delay);
        DReg[99] = static_cast<std::int16_t>(formatCode);
    }
    void expectModuleHoldsImages(int dEnd, int mEnd) {
        for (int k = 20; k <= dEnd; ++k) {
            EXPECT_EQ(module->core.reg(k), DReg[static_cast<std::size_t>(k)]) << "register " << k;
        }
        for (int k = 64; k <= mEnd; ++k) {
            EXPECT_EQ(module->core.coil(k), MReg[static_cast<std::size_t>(k)]) << "coil " << k;
        }
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<TxComm> engine;
    std::unique_ptr<SimModule> module;
};

// ---------------------------------------------------------------------------------------
// The cyclic scan.

struct ScanCase {
    const char* name;
    std::uint16_t model;
    int dEnd;
    int mEnd;
    std::vector<int> extraRegisterFlags; // beyond what the panel flags, monitor-window style
    int lastPanelFlag;                   // flags run 0..this (default dEnd)
    std::vector<std::array<int, 3>> expected;
};

class ScanOrder : public EngineTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanOrder, ReadsTheFlaggedBlocksInTurn) {
    const ScanCase& c = GetParam();
    addModule(c.model, 1, "19200,n,8,1");
    openPanel(testsupport::FindModel(c.model)->name, "19200,n,8,1", c.dEnd, c.mEnd);
    DMonitor.setRange(c.lastPanelFlag + 1, FlagList::kSize - 1, false);
    for (int i : c.extraRegisterFlags) {
        DMonitor[static_cast<std::size_t>(i)] = true;
    }
    step(static_cast<int>(c.expected.size()));
    const auto reqs = sent();
    ASSERT_EQ(reqs.size(), c.expected.size());
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        EXPECT_TRUE(reqs[i].is(c.expected[i][0], c.expected[i][1], c.expected[i][2]))
            << i << ": " << reqs[i];
        EXPECT_EQ(reqs[i].station, 1);
        if (i > 0) {
            EXPECT_NEAR(reqs[i].atMs - reqs[i - 1].atMs, 400.0, 1.5) << i;
        }
    }
    EXPECT_EQ(ReadCycles, 1);
    for (int k = 0; k <= c.lastPanelFlag; ++k) {
        EXPECT_EQ(DReg[static_cast<std::size_t>(k)], module->core.reg(k)) << k;
    }
    for (int k = 0; k <= c.mEnd; ++k) {
        EXPECT_EQ(MReg[static_cast<std::size_t>(k)], module->core.coil(k)) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ScanOrder,
    ::testing::Values(
        ScanCase{"V3238",
                 0x2202,
                 99,
                 79,
                 {},
                 99,
                 {{3, 0, 32}, {3, 32, 32}, {3, 64, 32}, {3, 96, 4}, {1, 0, 80}, {3, 0, 32}}},
        ScanCase{"K4210",
                 0x1000,
                 85,
                 79,
                 {},
                 85,
                 {{3, 0, 32}, {3, 32, 32}, {3, 64, 22}, {1, 0, 80}, {3, 0, 32}}},
        // Flags above the bound (only the monitor window sets such): the first one is read
        // alone and the scan wraps; the ones beyond it are never read.
        ScanCase{"FlagsAboveTheBound",
                 0x2202,
                 99,
                 79,
                 {200, 300},
                 90,
                 {{3, 0, 32}, {3, 32, 32}, {3, 64, 27}, {3, 200, 1}, {1, 0, 80}, {3, 0, 32}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EngineTest, ReadCyclesStopAt200) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    ReadCycles = 199;
    step(10);
    EXPECT_EQ(ReadCycles, 200);
}

TEST_F(EngineTest, NothingFlaggedSendsNothingButAStagedFrameStillGoesOut) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    DMonitor.fill(false);
    MMonitor.fill(false);
    step(3);
    EXPECT_EQ(sentCount(), 0U);
    EXPECT_EQ(CommState, 0);

    QByteArray frame = QByteArray::fromHex("01050029ff00");
    AppendCrc(frame);
    std::copy(frame.begin(), frame.end(), reinterpret_cast<char*>(WriteBuf.data()));
    WriteLen = 8;
    WriteReq = true;
    step();
    ASSERT_EQ(sentCount(), 1U);
    EXPECT_EQ(sent()[0].bytes, frame);
    EXPECT_FALSE(WriteReq);
    EXPECT_EQ(TxFunc, 0x05);
    EXPECT_EQ(engine->MSCommZ.rThreshold(), 8);
    EXPECT_EQ(CommState, 2);
    EXPECT_TRUE(WriteAck);
    EXPECT_TRUE(module->core.coil(41));

    // A length the staging window could never give is dropped without sending.
    for (std::int16_t len : {std::int16_t{1}, std::int16_t{514}, std::int16_t{-3}}) {
        WriteLen = len;
        WriteReq = true;
        step();
        EXPECT_FALSE(WriteReq);
        EXPECT_EQ(sentCount(), 1U) << len;
    }
}

// ---------------------------------------------------------------------------------------
// Downloads and single-coil writes.

struct DownloadCase {
    const char* name;
    int dEnd;
    std::vector<std::array<int, 3>> blocks;
    int downCount;
    std::array<int, 3> resume; // the scan's first read afterwards
};

class Download : public EngineTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(Download, WritesTheRangeThenTheCoilsThenResumesTheScan) {
    const DownloadCase& c = GetParam();
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", c.dEnd, 79);
    step(2); // registers 0-31 and 32-63 read; the scan is at 64
    fillImages();
    // A frame staged meanwhile waits until the download is over.
    const QByteArray staged = QByteArray::fromHex("010500280000 4dc2");
    std::copy(staged.begin(), staged.end(), reinterpret_cast<char*>(WriteBuf.data()));
    WriteLen = 8;
    WriteReq = true;
    CommStep = 1;
    const std::size_t mark = sentCount();

    step();
    EXPECT_EQ(sentCount(), mark) << "code 1 sends nothing";
    EXPECT_EQ(CommStep, 2);
    step(static_cast<int>(c.blocks.size()));
    EXPECT_EQ(CommStep, 4);
    step();
    EXPECT_EQ(CommStep, 0);
    step(2);
    const auto reqs = sent(mark);
    ASSERT_EQ(reqs.size(), c.blocks.size() + 2);
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        EXPECT_TRUE(reqs[i].is(c.blocks[i][0], c.blocks[i][1], c.blocks[i][2])) << reqs[i];
    }
    EXPECT_EQ(reqs[c.blocks.size()].bytes, staged);
    EXPECT_TRUE(reqs.back().is(c.resume[0], c.resume[1], c.resume[2]))
        << "the scan goes on from the first coil's number: " << reqs.back();
    EXPECT_EQ(DownCount, c.downCount);
    expectModuleHoldsImages(c.dEnd, 79);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, Download,
    ::testing::Values(
        DownloadCase{"Range20To99",
                     99,
                     {{16, 20, 32}, {16, 52, 32}, {16, 84, 16}, {15, 64, 16}},
                     80,
                     {3, 64, 32}},
        DownloadCase{
            "LastBlockOfOne", 52, {{16, 20, 32}, {16, 52, 1}, {15, 64, 16}}, 33, {1, 64, 16}},
        DownloadCase{"K4210Range",
                     85,
                     {{16, 20, 32}, {16, 52, 32}, {16, 84, 2}, {15, 64, 16}},
                     66,
                     {3, 64, 22}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(EngineTest, SingleCoilWriteAndTheMailboxBackAtZero) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    struct Case {
        std::uint8_t code;
        bool value;
        const char* bytes;
    };
    for (const Case& c :
         {Case{10, true, "01050028ff000c32"}, Case{21, false, "0105002800004dc2"}}) {
        CoilAddr = 40;
        CoilValue = c.value;
        CommStep = c.code;
        const std::size_t mark = sentCount();
        step();
        ASSERT_EQ(sentCount(), mark + 1);
        EXPECT_EQ(sent(mark)[0].bytes.toHex(), QByteArray(c.bytes));
        EXPECT_EQ(CommStep, 4);
        EXPECT_TRUE(WriteAck);
        EXPECT_EQ(module->core.coil(40), c.value);
        step();
        EXPECT_EQ(CommStep, 0);
        EXPECT_EQ(sentCount(), mark + 1) << "code 4 sends nothing";
    }
}

// After a write whose reply did not come, the next admitted tick waits a third of a second;
// after an answered one, or after any read, the command interval holds.
TEST_F(EngineTest, ThirdOfASecondAfterAnUnansweredWrite) {
    addModule(0x2202, 1, "19200,n,8,1");
    panelRow("V3238T", 1, "19200,n,8,1", 99, 79);
    ASSERT_TRUE(start("19200,n,8,1", "50"));
    struct Case {
        Fault fault;
        double minGap;
        double maxGap;
    };
    for (const Case& c : {Case{Fault::None, 49.5, 52.0}, Case{Fault::Silent, 333.4, 336.0},
                          Case{Fault::BadCrc, 333.4, 336.0}}) {
        module->misbehave(c.fault);
        sim.clock.advanceMs(500);
        fillImages();
        CommStep = 1;
        ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 0; }, 5000 * SimClock::kMs));
        sim.clock.advanceMs(500);
        std::vector<Req> writes;
        Req nextRead;
        for (const Req& r : sent()) {
            if (r.function == 0x10 || r.function == 0x0F) {
                writes.push_back(r);
                nextRead = {};
            } else if (!writes.empty() && nextRead.function == 0 && r.atMs > writes.back().atMs) {
                nextRead = r;
            }
        }
        ASSERT_EQ(writes.size(), 4U);
        for (std::size_t i = 1; i < writes.size(); ++i) {
            const double gap = writes[i].atMs - writes[i - 1].atMs;
            EXPECT_GE(gap, c.minGap) << static_cast<int>(c.fault);
            EXPECT_LE(gap, c.maxGap) << static_cast<int>(c.fault);
        }
        // The coil write's own tick, then code 4 (nothing sent), then the scan.
        const double toRead = nextRead.atMs - writes.back().atMs;
        EXPECT_GE(toRead, c.minGap + 49.5) << static_cast<int>(c.fault);
        EXPECT_LE(toRead, c.maxGap + 52.0) << static_cast<int>(c.fault);
        sim.line.clearSent();
    }
    // An unanswered read keeps the interval.
    module->misbehave(Fault::Silent);
    sim.clock.advanceMs(500);
    const auto reqs = sent();
    ASSERT_GE(reqs.size(), 5U);
    for (std::size_t i = 1; i < reqs.size(); ++i) {
        EXPECT_NEAR(reqs[i].atMs - reqs[i - 1].atMs, 50.0, 1.5);
    }
}

// The lateness of an admitted tick comes off the next interval when it is within 10 ms, so
// the requests stay on their grid; a tick later than that does not shorten the next one.
TEST_F(EngineTest, LateTicksAndTheNextInterval) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    for (double lateMs : {5.0, 20.0}) {
        step(2);
        const auto before = sent();
        const double due = before.back().atMs + 400.0;
        sim.clock.schedule(static_cast<SimClock::Nanos>((due - 0.5) * SimClock::kMs), [&] {
            sim.clock.jump(static_cast<SimClock::Nanos>(lateMs * SimClock::kMs));
        });
        step(2);
        const auto after = sent();
        ASSERT_EQ(after.size(), before.size() + 2);
        const double lateTick = after[after.size() - 2].atMs;
        const double next = after.back().atMs;
        EXPECT_NEAR(lateTick - due, lateMs, 1.0);
        if (lateMs < 10) {
            EXPECT_NEAR(next, due + 400.0, 1.5) << "back on the grid";
        } else {
            EXPECT_GE(next - lateTick, 400.0);
            EXPECT_LE(next - lateTick, 401.5);
        }
        EXPECT_LE(std::abs(TickCorrection), Per10ms);
    }
}

// ---------------------------------------------------------------------------------------
// The communication change.

class CommChange : public EngineTest {
protected:
    // What the panel's Download does for a change to station 5, 9600 baud, even parity and a
    // response delay of 20 ms.
    void postChange() {
        CommChangeOldAddr = ModuleAddr[0];
        CommChangeOldBaud = ModuleBaud[0];
        CommChangeOldFormat = ModuleFormat[0];
        ModuleAddr[0] = QStringLiteral("5");
        ModuleBaud[0] = 3;
        ModuleFormat[0] = QStringLiteral("3");
        RespDelay = 20;
        setCommImage(5, 3, 20, 3);
        SetCommReq = true;
        DownCount = 0;
        CommStep = 1;
    }
    void expectOldRow() {
        EXPECT_EQ(ModuleAddr[0], QStringLiteral("1"));
        EXPECT_EQ(ModuleBaud[0], 19200);
        EXPECT_EQ(ModuleFormat[0], QStringLiteral("n,8,1"));
    }
    void expectNewRow() {
        EXPECT_EQ(ModuleAddr[0], QStringLiteral("5"));
        EXPECT_EQ(ModuleBaud[0], 9600);
        EXPECT_EQ(ModuleFormat[0], QStringLiteral("e,8,1"));
    }
    bool portOpen() const { return sim.line.openCount(1) == 1; }
};

TEST_F(CommChange, EndToEnd) {
    addModule(0x2200, 1, "19200,n,8,1");
    openPanel("V3165T", "19200,n,8,1", 99, 79);
    step(5);
    fillImages();
    ReadCycles = 5;
    postChange();
    const std::size_t mark = sentCount();

    step();
    auto reqs = sent(mark);
    ASSERT_EQ(reqs.size(), 1U);
    EXPECT_EQ(reqs[0].bytes, CommParamWrite(1, 5, 3, 20, 3).frame);
    EXPECT_EQ(reqs[0].settings, QStringLiteral("19200,n,8,1"));
    EXPECT_EQ(CommStep, 5);
    EXPECT_EQ(CommState, 2) << "the module's answer is taken";
    EXPECT_EQ(module->core.station(), 5);
    EXPECT_EQ(module->core.line(), line("9600,e,8,1"));
    EXPECT_EQ(module->core.responseDelayMs(), 20);

    ASSERT_TRUE(sim.clock.advanceUntil([this] { return !portOpen(); }, 500 * SimClock::kMs));
    const double closedAt = sim.clock.nowMs();
    EXPECT_EQ(CommStep, 50);
    EXPECT_FALSE(SetCommReq);
    EXPECT_TRUE(CommRun);
    Watchdog = 7;
    step();
    EXPECT_EQ(Watchdog, 0) << "idle steps keep the panel alive";

    ASSERT_TRUE(sim.clock.advanceUntil([this] { return portOpen(); }, 3000 * SimClock::kMs));
    EXPECT_NEAR(sim.clock.nowMs() - closedAt, 6 * 400.0, 3.0);
    const double openedAt = sim.clock.nowMs();
    EXPECT_EQ(CommStep, 62);
    expectNewRow();
    EXPECT_EQ(SlaveAddr, 5);
    EXPECT_EQ(engine->MSCommZ.settings(), QStringLiteral("9600,e,8,1"));

    const std::size_t reopened = sentCount();
    EXPECT_EQ(reopened, mark + 1) << "nothing goes out while the port is closed";
    ASSERT_TRUE(
        sim.clock.advanceUntil([&] { return sentCount() > reopened; }, 3000 * SimClock::kMs));
    EXPECT_NEAR(sim.clock.nowMs() - openedAt, 5 * 400.0, 3.0);
    EXPECT_EQ(ReadCycles, 0);

    step(5);
    sim.clock.advanceMs(150);
    reqs = sent(reopened);
    ASSERT_GE(reqs.size(), 5U);
    const std::array<std::array<int, 3>, 5> expected{
        {{16, 20, 32}, {16, 52, 32}, {16, 84, 16}, {15, 64, 16}, {3, 64, 32}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(reqs[i].is(expected[i][0], expected[i][1], expected[i][2])) << reqs[i];
        EXPECT_EQ(reqs[i].station, 5);
        EXPECT_EQ(reqs[i].settings, QStringLiteral("9600,e,8,1"));
    }
    EXPECT_EQ(CommStep, 0);
    EXPECT_EQ(DownCount, 81);
    expectModuleHoldsImages(99, 79);
    EXPECT_EQ(CommState, 2) << "the scan is answered at the new settings";
    EXPECT_TRUE(CommChangeOldFormat.isEmpty());
}

// Models without the communication registers: the request is dropped with a message, the
// program goes on, and the row gets its old settings back.
TEST_F(CommChange, RefusedForOtherModels) {
    for (const char* model : {"K4210T", "V3338T", "K4210R"}) {
        SCOPED_TRACE(model);
        ResetSharedState();
        sim.boxes.shown.clear();
        const auto* m = testsupport::FindModel(QString::fromLatin1(model));
        addModule(m->code, 1, "19200,n,8,1");
        engine = std::make_unique<TxComm>();
        openPanel(model, "19200,n,8,1", 85, 79);
        step(2);
        postChange();
        const std::size_t mark = sentCount();
        step();
        ASSERT_EQ(sim.boxes.shown.size(), 1U);
        EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("无法设置该型号通信参数"));
        EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
        EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::None);
        EXPECT_EQ(sim.programEnd.endCalls, 0);
        EXPECT_EQ(sentCount(), mark);
        EXPECT_EQ(CommStep, 0);
        EXPECT_FALSE(SetCommReq);
        expectOldRow();
        step(3);
        for (const Req& r : sent(mark)) {
            EXPECT_TRUE(r.function == 3 || r.function == 1) << r;
            EXPECT_EQ(r.station, 1);
        }
        EXPECT_EQ(sentCount(), mark + 3) << "the scan goes on";
        EXPECT_EQ(module->core.station(), 1);
    }
}

// StartComm at the new settings fails while the port is held elsewhere: the step is retried
// on every admitted tick, one message each, and no tick runs inside another while a message
// is open.
TEST_F(CommChange, ReopenRetriedWithoutNestedTicks) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    step();
    postChange();
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 50; }, 1000 * SimClock::kMs));
    sim.line.setHeldElsewhere(1, true);
    int depth = 0;
    int deepest = 0;
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        deepest = std::max(deepest, ++depth);
        sim.clock.advanceMs(1000); // the user takes a second to close it
        --depth;
    };
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 61; }, 3000 * SimClock::kMs));
    Watchdog = 20;
    sim.clock.advanceMs(1000);
    const std::size_t boxes = sim.boxes.shown.size();
    EXPECT_GE(boxes, 1U);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(CommStep, 61);
    EXPECT_EQ(Watchdog, 20) << "a failing reopen must let the panel's watchdog run";
    EXPECT_EQ(sim.boxes.shown[0].text, SerialLink::StageMessage(5));

    sim.boxes.whileOpen = nullptr;
    sim.line.setHeldElsewhere(1, false);
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 62; }, 2000 * SimClock::kMs));
    EXPECT_TRUE(portOpen());
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 0; }, 5000 * SimClock::kMs));
    expectModuleHoldsImages(99, 79);
}

// A sequence cut off by unloading the engine is dropped: the next engine does not carry it
// out on another module, and the row is left with settings at which the module answers.
TEST_F(CommChange, UnloadDropsTheCutOffSequence) {
    struct Case {
        const char* name;
        int ticksBeforeUnload;
        int codeAtUnload;
        bool newSettings;
    };
    for (const Case& c : {Case{"BeforeTheWrite", 0, 1, false}, Case{"PortClosed", 3, 51, true},
                          Case{"RowStillInCodes", 6, 54, true}}) {
        SCOPED_TRACE(c.name);
        ResetSharedState();
        addModule(0x2202, 1, "19200,n,8,1");
        engine = std::make_unique<TxComm>();
        openPanel("V3238T", "19200,n,8,1", 99, 79);
        step();
        postChange();
        step(c.ticksBeforeUnload);
        ASSERT_EQ(CommStep, c.codeAtUnload);
        engine->StopComm();
        engine->Unload();
        EXPECT_EQ(CommStep, 0);
        EXPECT_FALSE(SetCommReq);
        EXPECT_FALSE(CommRun);
        EXPECT_FALSE(portOpen());
        if (c.newSettings) {
            expectNewRow();
        } else {
            expectOldRow();
        }
    }
}

TEST_F(EngineTest, UnloadDropsAPostedCoilWrite) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    CoilAddr = 41;
    CoilValue = true;
    CommStep = 11;
    engine->StopComm();
    engine->Unload();
    EXPECT_EQ(CommStep, 0);
    engine = std::make_unique<TxComm>();
    ASSERT_TRUE(start("19200,n,8,1"));
    const std::size_t mark = sentCount();
    step(3);
    for (const Req& r : sent(mark)) {
        EXPECT_NE(r.function, 5) << r;
    }
    EXPECT_FALSE(module->core.coil(41));
}

// The panel's watchdog closes it (and unloads the engine) while the engine's own reopen
// message is open: the engine must not reopen the port afterwards, and it is destroyed only
// once its handler has returned.
TEST_F(CommChange, UnloadWhileTheReopenMessageIsOpen) {
    engine.reset();
    addModule(0x2202, 1, "19200,n,8,1");
    panelRow("V3238T", 1, "19200,n,8,1", 99, 79);
    TxComm& w = TxCommWindow();
    QString name = ComName, settings = QStringLiteral("19200,n,8,1"), tt = QStringLiteral("400"),
            address = QStringLiteral("1");
    ASSERT_TRUE(w.StartComm(name, settings, tt, address));
    sim.clock.advanceMs(200);
    step();
    postChange();
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 53; }, 3000 * SimClock::kMs));
    sim.line.setHeldElsewhere(1, true);
    bool unloadedInside = false;
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        if (LoadedTxComm()) {
            LoadedTxComm()->StopComm();
            UnloadTxComm();
            unloadedInside = true;
            sim.line.setHeldElsewhere(1, false);
        }
    };
    sim.clock.advanceMs(2000);
    EXPECT_TRUE(unloadedInside);
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_FALSE(portOpen());
    EXPECT_FALSE(CommRun);
    EXPECT_EQ(CommStep, 0);
    expectNewRow();
    const std::size_t mark = sentCount();
    sim.clock.advanceMs(2000);
    EXPECT_EQ(sentCount(), mark);
}

// The panel's watchdog unloads the engine while the engine's refusal of a communication
// change is open: the box's message loop must not destroy the window under BeginChange, and
// the window goes once the tick that showed the box has returned. Once with the simulated
// pump, once with a real nested Qt event loop, as a real message box runs.
TEST_F(CommChange, UnloadWhileTheRefusalIsOpenKeepsTheWindowUntilItsTickReturns) {
    for (const bool realLoop : {false, true}) {
        SCOPED_TRACE(realLoop ? "real Qt loop" : "simulated pump");
        ResetSharedState();
        sim.boxes.shown.clear();
        engine.reset();
        addModule(0x1000, 1, "19200,n,8,1");
        panelRow("K4210T", 1, "19200,n,8,1", 85, 79);
        TxComm& w = TxCommWindow();
        QPointer<TxComm> guard(&w);
        QString name = ComName, settings = QStringLiteral("19200,n,8,1"),
                tt = QStringLiteral("400"), address = QStringLiteral("1");
        ASSERT_TRUE(w.StartComm(name, settings, tt, address));
        sim.clock.advanceMs(200);
        step();
        postChange();
        bool aliveInsideBox = false;
        sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
            LoadedTxComm()->StopComm();
            UnloadTxComm();
            if (realLoop) {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
                loop.exec();
            } else {
                platform::DoEvents();
            }
            aliveInsideBox = !guard.isNull();
        };
        step();
        sim.boxes.whileOpen = nullptr;
        ASSERT_EQ(sim.boxes.shown.size(), 1U);
        EXPECT_TRUE(aliveInsideBox);
        EXPECT_EQ(LoadedTxComm(), nullptr);
        EXPECT_EQ(CommStep, 0);
        EXPECT_FALSE(SetCommReq);
        if (realLoop) {
            QEventLoop loop;
            QTimer::singleShot(0, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            platform::DoEvents();
        }
        EXPECT_TRUE(guard.isNull()) << "destroyed once its handler has returned";
    }
}

// The panel closes (stopping and unloading the engine) while the engine's own start still
// lets the message loop run: the window must outlive that call, and the start must leave
// neither the port open nor the engine marked as running.
TEST_F(EngineTest, UnloadWhileStartCommLetsTheLoopRun) {
    engine.reset();
    addModule(0x2202, 1, "19200,n,8,1");
    panelRow("V3238T", 1, "19200,n,8,1", 99, 79);
    TxComm& w = TxCommWindow();
    QPointer<TxComm> guard(&w);
    bool aliveAfterUnload = false;
    sim.clock.schedule(sim.clock.now(), [&] {
        LoadedTxComm()->StopComm();
        UnloadTxComm();
        aliveAfterUnload = !guard.isNull();
    });
    QString name = ComName, settings = QStringLiteral("19200,n,8,1"), tt = QStringLiteral("400"),
            address = QStringLiteral("1");
    const bool started = w.StartComm(name, settings, tt, address);
    ASSERT_TRUE(aliveAfterUnload);
    EXPECT_FALSE(started);
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_FALSE(CommRun);
    EXPECT_EQ(sim.line.openCount(1), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    sim.clock.advanceMs(2000);
    EXPECT_EQ(sentCount(), 0U);
}

// ---------------------------------------------------------------------------------------
// A misbehaving module never stops the engine and never gets a wrong value into the images.

struct FaultCase {
    const char* name;
    Fault fault;
    bool stores; // the reply is still good enough to be taken
};

class Misbehaviour : public EngineTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Misbehaviour, EngineRunsOnAndStoresNothingWrong) {
    const FaultCase& c = GetParam();
    addModule(0x2202, 1, "19200,n,8,1");
    module->lateByMs = 250; // late, yet before the next request
    module->misbehave(c.fault);
    DReg.fill(0x5A5A);
    MReg.fill(true);
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    step(10);
    EXPECT_TRUE(CommRun);
    EXPECT_EQ(sentCount(), 10U);
    EXPECT_EQ(ReadCycles, 2);
    for (int k = 0; k < 100; ++k) {
        const std::int16_t want = c.stores ? module->core.reg(k) : std::int16_t{0x5A5A};
        ASSERT_EQ(DReg[static_cast<std::size_t>(k)], want) << "register " << k;
    }
    for (int k = 0; k < 80; ++k) {
        ASSERT_EQ(MReg[static_cast<std::size_t>(k)], c.stores ? module->core.coil(k) : true)
            << "coil " << k;
    }
    EXPECT_EQ(DReg[100], 0x5A5A) << "never flagged, never read";

    // Writes under the same fault: no retry, no stall, and the engine goes back to polling.
    fillImages();
    CommStep = 1;
    ASSERT_TRUE(sim.clock.advanceUntil([] { return CommStep == 0; }, 5000 * SimClock::kMs));
    module->misbehave(Fault::None);
    step(6);
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(DReg[static_cast<std::size_t>(k)], module->core.reg(k)) << "recovered " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, Misbehaviour,
                         ::testing::Values(FaultCase{"Silent", Fault::Silent, false},
                                           FaultCase{"BadCrc", Fault::BadCrc, false},
                                           FaultCase{"OtherStation", Fault::OtherStation, false},
                                           FaultCase{"OtherFunction", Fault::OtherFunction, false},
                                           FaultCase{"Short", Fault::Short, false},
                                           FaultCase{"OverLong", Fault::OverLong, true},
                                           FaultCase{"Late", Fault::Late, true},
                                           FaultCase{"Echo", Fault::Echo, false}),
                         [](const auto& p) { return std::string(p.param.name); });

// While no link runs the engine window wakes nobody: its timer stays enabled but rests, and a
// start brings the ticks back at once.
TEST_F(EngineTest, TheTimerRestsWhileNoLinkRuns) {
    const auto eventsIn10s = [this] {
        const auto before = sim.clock.eventsRun();
        sim.clock.advanceMs(10'000);
        return sim.clock.eventsRun() - before;
    };
    EXPECT_TRUE(engine->Timer1.enabled());
    EXPECT_FALSE(engine->Timer1.active()) << "loaded, never started";
    EXPECT_EQ(eventsIn10s(), 0U);

    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    EXPECT_TRUE(engine->Timer1.active());
    step(3);
    EXPECT_EQ(sentCount(), 3U);

    engine->StopComm();
    EXPECT_FALSE(engine->Timer1.active());
    EXPECT_EQ(eventsIn10s(), 0U);

    // The ticks come back with the next start, the first request one interval later.
    const std::size_t before = sentCount();
    const double startMs = sim.clock.nowMs();
    ASSERT_TRUE(start("19200,n,8,1"));
    EXPECT_TRUE(engine->Timer1.active());
    sim.clock.advanceMs(850);
    const auto again = sent(before);
    ASSERT_EQ(again.size(), 2U);
    EXPECT_NEAR(again[0].atMs - startMs, 401.0, 1.0);
}

TEST_F(EngineTest, UnknownCodeIsLeftAlone) {
    addModule(0x2202, 1, "19200,n,8,1");
    openPanel("V3238T", "19200,n,8,1", 99, 79);
    CommStep = 6;
    step(3);
    EXPECT_EQ(CommStep, 6);
    EXPECT_EQ(sentCount(), 0U);
}

} // namespace
} // namespace ktrf

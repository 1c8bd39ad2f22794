/*
 * Unit tests for the simulator's parts, each driven directly with no process or port. They cover
 * cutting frames out of timed input, which line rate a module hears, the broadcast setting frame,
 * the bus passing frames to modules, live modules stepped through time, and command-line parsing.
 * The helpers build raw frames, optionally with a CRC, and parse line settings. Several tests rely
 * on one order of calls: a settings change stays pending until applyPendingChange or
 * bus.replySent. So the old station is checked between answering and that call, and the new one
 * after it.
 */
#include "BroadcastSetting.h"
#include "BusOptions.h"
#include "FrameCutter.h"
#include "LiveModule.h"
#include "ModbusSlaveCore.h"
#include "PtyMaster.h"
#include "SimBus.h"
#include "SimModule.h"
#include "common/Crc16.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace ktrf::simtool {
namespace {

using namespace std::chrono_literals;
using testsupport::BroadcastSettingFrame;
using testsupport::ModbusSlaveCore;

// Each int becomes one byte through a char cast, so values above 255 keep only their low eight
// bits.
QByteArray bytes(std::initializer_list<int> list) {
    QByteArray b;
    for (int v : list) {
        b.append(static_cast<char>(v));
    }
    return b;
}

// Takes the frame by value and returns it with the CRC appended, so callers can wrap temporaries
// or left() slices.
QByteArray withCrc(QByteArray f) {
    AppendCrc(f);
    return f;
}

// Dereferences the parse result unchecked, so the text must always be a valid line setting.
platform::LineSettings settings(const char* text) {
    return *platform::parseLineSettings(QString::fromLatin1(text));
}

// ---- Frame cutting -------------------------------------------------------------------------

TEST(FrameCutter, SilenceIsThreeAndAHalfCharactersWithAFloor) {
    struct Case {
        int baud;
        double bits;
        long long us;
    };
    // Expected silence is 3.5 characters of bits at the rate. For example, 1200 baud at 10 bits
    // gives 35/1200 s ≈ 29167 us, and 2400 at 11 gives 38.5/2400 s ≈ 16042 us. Any result under
    // 4000 us, and a zero rate, give the 4000 us floor.
    const Case cases[] = {
        {19200, 10, 4000},                                    // 1823 us on the wire: the floor
        {115200, 11, 4000},                                   // the floor
        {1200, 10, 29167},  {2400, 11, 16042}, {0, 10, 4000}, // a rate the modules do not use
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameCutter::silenceFor(c.baud, c.bits).count(), c.us) << c.baud;
    }
}

TEST(FrameCutter, CutsFramesAtTheSilence) {
    struct Chunk {
        long long atUs;
        QByteArray data;
    };
    struct Case {
        const char* name;
        int baud;
        std::vector<Chunk> chunks;
        std::vector<QByteArray> frames;
    };
    const QByteArray a = bytes({1, 3, 0, 0}), b = bytes({0, 2, 0xC4, 0x0B});
    // The rows follow the floor: at 19200 a 3000 us gap joins and a 4000 us gap cuts. At 1200 the
    // 29167 us silence joins a 25000 us gap and cuts at 29200.
    const std::vector<Case> cases{
        {"one chunk", 19200, {{0, a + b}}, {a + b}},
        {"chunks closer than the floor join", 19200, {{0, a}, {3000, b}}, {a + b}},
        {"a gap past the floor cuts", 19200, {{0, a}, {4000, b}}, {a, b}},
        {"at a slow rate the character time rules", 1200, {{0, a}, {25000, b}}, {a + b}},
        {"and cuts past it", 1200, {{0, a}, {29200, b}}, {a, b}},
        {"each chunk restarts the silence",
         19200,
         {{0, a}, {3000, a}, {6000, a}, {9000, b}},
         {a + a + a + b}},
    };
    for (const Case& c : cases) {
        FrameCutter cutter;
        const auto t0 = Clock::now();
        const auto silence = FrameCutter::silenceFor(c.baud, 10);
        std::vector<QByteArray> got;
        for (const Chunk& chunk : c.chunks) {
            const auto at = t0 + std::chrono::microseconds(chunk.atUs);
            // A finished frame is taken before the next chunk is fed, so bytes arriving after the
            // silence start a new frame instead of joining the old one.
            if (auto f = cutter.take(at)) {
                got.push_back(*f);
            }
            cutter.feed(chunk.data, at, silence);
        }
        // The last frame is only released by time. One microsecond before the deadline nothing
        // comes out, and at the deadline it does; afterwards no deadline is left.
        const auto deadline = cutter.deadline();
        ASSERT_TRUE(deadline) << c.name;
        EXPECT_FALSE(cutter.take(*deadline - 1us)) << c.name;
        if (auto f = cutter.take(*deadline)) {
            got.push_back(*f);
        }
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_FALSE(cutter.deadline()) << c.name;
    }
}

// ---- What the pseudo-terminal shows of the line --------------------------------------------

TEST(PtyLine, AModuleHearsItsBaudRateWhateverTheFormat) {
    struct Case {
        PtyLine line;
        const char* module;
        bool hears;
    };
    // Only the baud rate decides. The format on the module side and the two flags on the line side
    // never change the result, and a zero line rate reaches nothing.
    const Case cases[] = {
        {{19200, false, false}, "19200,n,8,1", true},
        {{19200, true, false}, "19200,n,8,1", true}, // stop bits: the first one counts
        {{19200, false, false}, "19200,n,8,2", true},
        {{19200, false, false}, "19200,e,8,1", true}, // parity does not show
        {{19200, false, false}, "19200,o,8,1", true},
        {{9600, false, false}, "19200,n,8,1", false},
        {{19200, false, false}, "9600,n,8,1", false},
        {{0, false, false}, "1200,n,8,1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line.reaches(settings(c.module)), c.hears) << c.line.baud << " " << c.module;
    }
}

// ---- The broadcast setting frame -----------------------------------------------------------

class BroadcastSetting : public ::testing::Test {
protected:
    BroadcastSetting() { core.setSpecialFrameHandler(testsupport::TakeBroadcastSetting); }
    // The core starts at station 9, 19200,n,8,1. Each test that moves it must set these back
    // first.
    ModbusSlaveCore core{0x2202, 9, settings("19200,n,8,1")};
};

TEST_F(BroadcastSetting, BuildsTheFrameAMasterSends) {
    // Fixed bytes for station 5, baud code 3 and format code 0 pin the frame's exact layout.
    EXPECT_EQ(BroadcastSettingFrame(5, 3, 0),
              bytes({0xFF, 0x7E, 0x05, 0x30, 0, 0, 0xB2, 0x5D, 0x64}));
}

TEST_F(BroadcastSetting, AnswersAtTheOldSettingsThenMoves) {
    struct Case {
        int station, baudCode, formatCode;
        const char* line;
    };
    // From these rows, baud codes 0, 3, 4 and 7 mean 1200, 9600, 19200 and 115200. Format codes 0
    // to 3 mean n,8,1, n,8,2, o,8,1 and e,8,1.
    const Case cases[] = {{5, 3, 0, "9600,n,8,1"},
                          {247, 7, 3, "115200,e,8,1"},
                          {1, 0, 1, "1200,n,8,2"},
                          {9, 4, 2, "19200,o,8,1"}};
    for (const Case& c : cases) {
        // Reset on every pass, because the previous case left the core at its new station and
        // line.
        core.setStation(9);
        core.setLine(settings("19200,n,8,1"));
        const QByteArray frame = BroadcastSettingFrame(c.station, c.baudCode, c.formatCode);
        const auto reply = core.answer(frame);
        ASSERT_TRUE(reply) << c.line;
        // The reply echoes the request byte for byte. It is produced while the core is still at
        // station 9.
        EXPECT_EQ(*reply, frame);
        EXPECT_EQ(core.station(), 9) << "the reply leaves before the module moves";
        core.applyPendingChange();
        EXPECT_EQ(core.station(), c.station);
        EXPECT_EQ(core.line(), settings(c.line));
        // After the move the new station and both codes also show in registers 95, 96 and 99.
        EXPECT_EQ(core.reg(95), c.station);
        EXPECT_EQ(core.reg(96), c.baudCode);
        EXPECT_EQ(core.reg(99), c.formatCode);
    }
}

TEST_F(BroadcastSetting, IgnoresAFrameItCannotTrust) {
    // Byte 6 is changed and the CRC is recomputed over the first seven bytes, so only the sum is
    // wrong. The badCrc case instead flips the lowest bit of the last byte, so only the CRC is
    // wrong.
    QByteArray badSum = BroadcastSettingFrame(5, 3, 0);
    badSum[6] = static_cast<char>(0xB3);
    badSum = withCrc(badSum.left(7));
    QByteArray badCrc = BroadcastSettingFrame(5, 3, 0);
    badCrc[8] = static_cast<char>(badCrc.at(8) ^ 1);
    // The refused ranges shown are stations 0 and 248, baud code 8 and format code 4. The short
    // frame gets a fresh CRC so that only its length is wrong.
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"wrong sum", badSum},
        {"broken CRC", badCrc},
        {"station 0", BroadcastSettingFrame(0, 3, 0)},
        {"station 248", BroadcastSettingFrame(248, 3, 0)},
        {"baud code 8", BroadcastSettingFrame(5, 8, 0)},
        {"format code 4", BroadcastSettingFrame(5, 3, 4)},
        {"too short", withCrc(BroadcastSettingFrame(5, 3, 0).left(6))},
    };
    for (const auto& [name, frame] : cases) {
        EXPECT_FALSE(core.answer(frame)) << name;
        // A refused frame must leave nothing pending, or a later applyPendingChange would still
        // move the core.
        EXPECT_FALSE(core.pendingChange()) << name;
        EXPECT_EQ(core.station(), 9) << name;
    }
}

TEST_F(BroadcastSetting, LeavesOrdinaryRequestsAlone) {
    // With the special handler installed, an ordinary read of two registers from 0 still gets a
    // normal reply.
    const auto reply = core.answer(withCrc(bytes({9, 3, 0, 0, 0, 2})));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, withCrc(bytes({9, 3, 4, 0x22, 0x02, 0x00, 0xE2})));
}

TEST(BroadcastSettingOnTheSimulatedLine, TheModuleAnswersAtItsOldSettingsThenMoves) {
    platform::sim::SimPlatform sim;
    testsupport::SimModule module(sim.line, 0x1000, 3, settings("9600,n,8,1"));
    platform::SerialControl port;
    port.setSettings(QStringLiteral("9600,n,8,1"));
    port.setPortOpen(true);
    const QByteArray frame = BroadcastSettingFrame(12, 4, 0);
    port.output(frame);
    // Advancing the simulated clock lets the frame reach the module and the echo come back. By
    // then the move has happened: station 3 to 12, and baud code 4 to 19200.
    sim.clock.advanceMs(100);
    EXPECT_EQ(port.input(), frame);
    EXPECT_EQ(module.core.station(), 12);
    EXPECT_EQ(module.core.line(), settings("19200,n,8,1"));
}

// ---- The bus and its modules ---------------------------------------------------------------

ModuleSetup setup(const char* text) {
    // A parse failure is recorded with the parser's error text, but the result is dereferenced
    // anyway.
    QString error;
    const auto s = ParseModuleSetup(QString::fromLatin1(text), error);
    EXPECT_TRUE(s) << text << ": " << error.toStdString();
    return *s;
}

TEST(SimBus, OnlyModulesAtTheLinesBaudRateTakeABroadcast) {
    SimBus bus;
    bus.add(std::make_unique<LiveModule>(setup("K4210T@3,9600,n,8,1"), 1));
    bus.add(std::make_unique<LiveModule>(setup("V3238T@1,19200,n,8,1"), 2));
    LiveModule& k4210 = *bus.modules()[0];

    // The line runs at 9600, so only the K4210 hears the broadcast. The V3238 at 19200 stays
    // silent and keeps station 1.
    const QByteArray frame = BroadcastSettingFrame(20, 5, 3); // 38400, e,8,1
    const auto replies = bus.onFrame(frame, PtyLine{9600, false, false});
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].from, &k4210);
    EXPECT_EQ(replies[0].bytes, frame);
    EXPECT_EQ(k4210.core.station(), 3);
    // The K4210 stays at station 3 until the bus is told its reply has left.
    bus.replySent(replies[0].from);

    EXPECT_EQ(k4210.core.station(), 20);
    EXPECT_EQ(k4210.core.line(), settings("38400,e,8,1"));
    // The K4210 shows its settings in registers of its own.
    EXPECT_EQ(k4210.core.reg(77), 20);
    EXPECT_EQ(k4210.core.reg(78), 5);
    EXPECT_EQ(k4210.core.reg(81), 3);
    EXPECT_EQ(bus.modules()[1]->core.station(), 1);
    // Sent again at 9600, the same frame gets no answer: the K4210 now runs at 38400 and the other
    // module at 19200.
    EXPECT_TRUE(bus.onFrame(frame, PtyLine{9600, false, false}).empty());
}

TEST(SimBus, ACommunicationChangeTakesEffectOnceTheReplyHasGone) {
    SimBus bus;
    bus.add(std::make_unique<LiveModule>(setup("V3165T@2,19200,n,8,1"), 1));
    LiveModule& m = *bus.modules()[0];
    // Station 9, 57600 baud (code 6), delay 20 ms, "n,8,2" (code 1).
    const QByteArray write =
        withCrc(bytes({2, 0x10, 0, 95, 0, 5, 10, 0, 9, 0, 6, 0, 0, 0, 20, 0, 1}));
    // Function 0x10 writes five registers from 95. The reply repeats the address, the start and
    // the count.
    const auto replies = bus.onFrame(write, PtyLine{19200, false, false});
    ASSERT_EQ(replies.size(), 1U);
    EXPECT_EQ(replies[0].bytes, withCrc(bytes({2, 0x10, 0, 95, 0, 5})));
    EXPECT_EQ(replies[0].delay, 0ms) << "the old response delay";
    EXPECT_EQ(m.core.station(), 2);
    bus.replySent(replies[0].from);
    EXPECT_EQ(m.core.station(), 9);
    EXPECT_EQ(m.core.line(), settings("57600,n,8,2"));
    // At the old 19200 rate the moved module no longer answers. At 57600 it does, and now waits
    // the new 20 ms delay.
    EXPECT_TRUE(
        bus.onFrame(withCrc(bytes({9, 3, 0, 0, 0, 2})), PtyLine{19200, false, false}).empty());
    const auto identified =
        bus.onFrame(withCrc(bytes({9, 3, 0, 0, 0, 2})), PtyLine{57600, true, false});
    ASSERT_EQ(identified.size(), 1U);
    EXPECT_EQ(identified[0].delay, 20ms);
}

TEST(LiveModule, AnAutoTuneEndsByItself) {
    for (const char* model :
         {"V3238T@1,19200,n,8,1", "V3165R@1,19200,n,8,1", "K4210T@1,9600,n,8,1"}) {
        LiveModule m(setup(model), 7);
        const int last = m.channels() - 1;
        m.core.setCoil(LiveModule::kAutoTuneCoil + last, true);
        // The first loop always stops short of kAutoTuneTime. The four further 250 ms steps add
        // one second and carry it past. The last channel is used so each model's own channel count
        // is exercised.
        for (auto t = 0ms; t < LiveModule::kAutoTuneTime - 500ms; t += 250ms) {
            m.advance(250ms);
        }
        EXPECT_TRUE(m.core.coil(LiveModule::kAutoTuneCoil + last)) << model;
        for (int i = 0; i < 4; ++i) {
            m.advance(250ms);
        }
        EXPECT_FALSE(m.core.coil(LiveModule::kAutoTuneCoil + last)) << model;
        EXPECT_FALSE(m.autoTuning(last)) << model;
    }
}

TEST(LiveModule, ATwoChannelModuleLeavesCoils42And43Alone) {
    // On the two-channel modules these are the external-start switches, not auto-tunes.
    LiveModule m(setup("V3238T@1,19200,n,8,1"), 7);
    m.core.setCoil(42, true);
    m.core.setCoil(43, true);
    // Forty steps of 250 ms are ten simulated seconds, long enough for an auto-tune on these coils
    // to have ended.
    for (int i = 0; i < 40; ++i) {
        m.advance(250ms);
    }
    EXPECT_TRUE(m.core.coil(42));
    EXPECT_TRUE(m.core.coil(43));
}

TEST(LiveModule, ChannelsHeatToTheirSetPointOrCoolWhenDisabled) {
    LiveModule m(setup("V3165T@1,19200,n,8,1"), 7);
    m.core.setReg(20, 150);                                   // CH1 set point 1
    m.core.setReg(21, 90);                                    // CH2 set point 1
    m.core.setCoil(LiveModule::kOutputEnableCoil + 2, false); // CH3 off
    // 360 steps of 250 ms give 90 simulated seconds. Registers 2 to 4 must then sit within 4 of
    // each channel's target, and the disabled third channel stays near 25.
    for (int i = 0; i < 4 * 90; ++i) {
        m.advance(250ms);
    }
    EXPECT_NEAR(m.core.reg(2), 150, 4);
    EXPECT_NEAR(m.core.reg(3), 90, 4);
    EXPECT_NEAR(m.core.reg(4), 25, 4);
    EXPECT_FALSE(m.core.coil(24 + 2));    // no output on a disabled channel
    EXPECT_NEAR(m.core.reg(10), 250, 30); // cold junction in tenths of a degree
}

// ---- Command line --------------------------------------------------------------------------

TEST(BusOptions, ParsesModulesAndRefusesWhatNoModuleTakes) {
    struct Case {
        const char* text;
        bool ok;
        const char* model;
        int station;
        const char* line;
        int version;
    };
    // Per these rows, the model name is upper-cased and the parity lower-cased. A version "v2.26"
    // and the version-less default both give 226, while "v105" gives 105. A version without "v", a
    // missing "@", unknown models, 7 data bits, 14400 baud, o,8,2 and stations outside 1..247 are
    // refused.
    const Case cases[] = {
        {"V3238T@5,19200,n,8,1", true, "V3238T", 5, "19200,n,8,1", 226},
        {"k4210r@247,1200,E,8,1,v2.26", true, "K4210R", 247, "1200,e,8,1", 226},
        {"V3338T@1,115200,n,8,2,v105", true, "V3338T", 1, "115200,n,8,2", 105},
        {"V3238T@0,19200,n,8,1", false, "", 0, "", 0},
        {"V3238T@248,19200,n,8,1", false, "", 0, "", 0},
        {"V3238T@5,14400,n,8,1", false, "", 0, "", 0},
        {"V3238T@5,19200,o,8,2", false, "", 0, "", 0},
        {"V3238T@5,19200,n,7,1", false, "", 0, "", 0},
        {"K7510T@5,19200,n,8,1", false, "", 0, "", 0},
        {"V3238T@5,19200,n,8,1,2.26", false, "", 0, "", 0},
        {"V3238T5,19200,n,8,1", false, "", 0, "", 0},
    };
    for (const Case& c : cases) {
        QString error;
        const auto s = ParseModuleSetup(QString::fromLatin1(c.text), error);
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (!c.ok) {
            // Every refusal must come with a message.
            EXPECT_FALSE(error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(s->modelName, QLatin1String(c.model));
        EXPECT_EQ(s->station, c.station);
        EXPECT_EQ(s->line, settings(c.line)) << c.text;
        EXPECT_EQ(s->version, c.version);
    }
}

TEST(BusOptions, WithoutModulesTheDefaultBusComesUp) {
    QString error;
    // With no --module option the whole default bus is used. A single --module=... replaces it.
    auto o = ParseBusOptions({QStringLiteral("--com"), QStringLiteral("7")}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->comNumber, 7);
    EXPECT_EQ(o->modules.size(), DefaultBus().size());
    o = ParseBusOptions({QStringLiteral("--module=V3165T@2,9600,n,8,1")}, error);
    ASSERT_TRUE(o);
    ASSERT_EQ(o->modules.size(), 1U);
    EXPECT_EQ(o->modules[0].modelCode, 0x2200);
    // The refusals cover a COM number of 256, --module with no value after it, and an unknown
    // option.
    EXPECT_FALSE(ParseBusOptions({QStringLiteral("--com"), QStringLiteral("256")}, error));
    EXPECT_FALSE(ParseBusOptions({QStringLiteral("--module")}, error));
    EXPECT_FALSE(ParseBusOptions({QStringLiteral("--bogus")}, error));
}

} // namespace
} // namespace ktrf::simtool

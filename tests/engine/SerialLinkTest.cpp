/*
 * Tests the serial-link start-up and the command pacing timer on the simulated platform.
 * PortEntries and ComPortNumber turn device names into combo-box entries and port numbers, and
 * ListComPorts fills a combo box from the simulated device list. SerialLink::StartComm checks the
 * name, interval, address, port number and settings in stages and opens the port only when all of
 * them pass; each failure is reported in one critical message box. The CommandTimer tests drive
 * StartCommandTimer and CommandTimeUp on virtual time, so each admission can be timed exactly.
 * Both fixtures reset the shared state first, because the link and the timer read and write it.
 */
#include "engine/SerialLink.h"

#include "common/SharedState.h"
#include "engine/CommandTimer.h"
#include "engine/PortList.h"
#include "platform/sim/SimPlatform.h"
#include "search/PortCombo.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

using platform::sim::SimClock;

// A name with no parenthesised COM tag is dropped, and so is the empty name. Text after the first
// tag's closing parenthesis is cut, so "Odd (COM12)(COM13) tail" keeps only "(COM12)". The match
// ignores case, a tag without digits still counts, and non-Latin text before the tag is kept as
// given.
TEST(PortList, EntriesAreCutAfterTheComNumber) {
    const QStringList names{
        "USB-SERIAL CH340 (COM3)",
        "Communications Port (com1) extra",
        "",
        "Bluetooth device",
        "Odd (COM12)(COM13) tail",
        "No digits (COM)",
        QStringLiteral("Ünïcode adapter (COM7)"),
    };
    EXPECT_EQ(PortEntries(names),
              (QStringList{"USB-SERIAL CH340 (COM3)", "Communications Port (com1)", "Odd (COM12)",
                           "No digits (COM)", QStringLiteral("Ünïcode adapter (COM7)")}));
}

// The number comes from the last COM tag, and blanks around the digits are allowed. Only 0 to 255
// is accepted. A missing number, a tag without its closing parenthesis, a sign, or digits too long
// for an integer all give no result.
TEST(PortList, ComPortNumberTakesTheLastCom) {
    struct Case {
        const char* name;
        int expected; // -1: fails
    };
    const Case cases[] = {
        {"USB (COM3)", 3},  {"A (COM1) B (COM12)", 12},
        {"x (com4)", 4},    {"x (COM 5 )", 5},
        {"x (COM0)", 0},    {"x (COM255)", 255},
        {"x (COM256)", -1}, {"Bluetooth", -1},
        {"x (COM)", -1},    {"x (COM3", -1}, // "3" minus its last char
        {"x (COM-1)", -1},  {"x (COM99999999999999999999)", -1},
    };
    for (const Case& c : cases) {
        const auto n = ComPortNumber(QString::fromLatin1(c.name));
        // An empty result maps to -1 so that one table holds both outcomes, and the streamed name
        // identifies a failing row.
        EXPECT_EQ(n ? int(*n) : -1, c.expected) << c.name;
    }
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    platform::sim::SimPlatform sim;
};

// The stale item is gone, which shows the box is cleared before it is filled. Only names that
// PortEntries keeps are added, cut the same way, and the first is selected. With no devices the
// box ends up empty and has no current text.
TEST_F(LinkTest, ListComPortsFillsAndSelectsTheFirst) {
    sim.ports.deviceNames = QStringList{"Adapter A (COM4)", "Modem", "Adapter B (COM9) x"};
    QComboBox box;
    box.addItem("stale");
    ListComPorts(&box);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.currentText(), "Adapter A (COM4)");
    EXPECT_EQ(box.itemText(1), "Adapter B (COM9)");
    sim.ports.deviceNames.clear();
    ListComPorts(&box);
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(box.currentText().isEmpty());
}

// Each row breaks only its own stage. Stage 1 refuses 0, 32768, a fraction, a sign or a blank
// interval. Stage 2 refuses 256, a blank or -1 as the address. Stage 3 refuses a name without a
// usable port number, and refuses COM0 even though ComPortNumber accepts 0. Stage 4 refuses
// settings with a missing comma. Stage 5 refuses a port the simulated line cannot open.
TEST_F(LinkTest, EveryFailingStageShowsItsMessage) {
    struct Case {
        QString name, settings, interval, address;
        int stage;
    };
    const QString port = "Simulated RS-485 adapter (COM1)";
    const Case cases[] = {
        {"", "19200,n,8,1", "400", "1", 0},           {port, "19200,n,8,1", "0", "1", 1},
        {port, "19200,n,8,1", "32768", "1", 1},       {port, "19200,n,8,1", "400.5", "1", 1},
        {port, "19200,n,8,1", "+400", "1", 1},        {port, "19200,n,8,1", "", "1", 1},
        {port, "19200,n,8,1", "400", "256", 2},       {port, "19200,n,8,1", "400", "", 2},
        {port, "19200,n,8,1", "400", "-1", 2},        {"Bluetooth", "19200,n,8,1", "400", "1", 3},
        {"x (COM300)", "19200,n,8,1", "400", "1", 3}, {"x (COM0)", "19200,n,8,1", "400", "1", 3},
        {port, "19200n,8,1", "400", "1", 4},          {"Gone (COM2)", "19200,n,8,1", "400", "1", 5},
    };
    // Each case is copied because StartComm takes its strings as modifiable references and trims
    // them in place, as the successful-start test shows.
    for (Case c : cases) {
        sim.boxes.shown.clear();
        platform::SerialControl control;
        SerialLink link(control);
        CommRun = false;
        EXPECT_FALSE(link.StartComm(c.name, c.settings, c.interval, c.address)) << c.stage;
        // The first failing stage ends the checks, so exactly one box is shown per failed start.
        ASSERT_EQ(sim.boxes.shown.size(), 1U);
        EXPECT_EQ(sim.boxes.shown[0].text, SerialLink::StageMessage(c.stage));
        EXPECT_EQ(sim.boxes.shown[0].title, "错误提示       ");
        EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
        EXPECT_FALSE(CommRun);
        EXPECT_FALSE(control.portOpen());
    }
    EXPECT_EQ(SerialLink::StageMessage(5), "  串口被占用！         ");
}

// A port marked as held by another program fails like a missing port and gives the stage-5 text.
TEST_F(LinkTest, PortHeldElsewhereFailsTheBusyProbe) {
    sim.line.setHeldElsewhere(1, true);
    platform::SerialControl control;
    SerialLink link(control);
    QString name = "Simulated RS-485 adapter (COM1)", settings = "19200,n,8,1", tt = "400",
            addr = "1";
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(sim.boxes.shown.size(), 1U);
    EXPECT_EQ(sim.boxes.shown[0].text, "  串口被占用！         ");
}

// The non-zero presets prove that StartComm resets the scan state. The interval becomes counter
// ticks at 10000 per millisecond, so 400 gives 4,000,000.
TEST_F(LinkTest, SuccessfulStartTrimsAndResetsTheLink) {
    platform::SerialControl control;
    SerialLink link(control);
    CommState = 4;
    ScanList = 1;
    RegPtr = 77;
    QString name = "Simulated RS-485 adapter (COM1)", settings = "9600,e,8,1", tt = "  400 ",
            addr = " 255";
    ASSERT_TRUE(link.StartComm(name, settings, tt, addr));
    EXPECT_TRUE(sim.boxes.shown.empty());
    EXPECT_EQ(tt, "400");
    EXPECT_EQ(addr, "255");
    EXPECT_TRUE(CommRun);
    EXPECT_TRUE(control.portOpen());
    EXPECT_EQ(control.settings(), "9600,e,8,1");
    EXPECT_EQ(control.inputMode(), platform::SerialControl::comInputModeBinary);
    EXPECT_EQ(control.inBufferSize(), 1024);
    EXPECT_EQ(control.parityReplace(), "?");
    EXPECT_EQ(CommState, 0);
    EXPECT_EQ(SlaveAddr, 255);
    EXPECT_EQ(ScanList, 0);
    EXPECT_EQ(RegPtr, 0);
    EXPECT_EQ(CommandTicks, 400 * 10000);
    EXPECT_GE(sim.priority.raised, 1);

    // StopComm closes the port and clears CommRun. A second call on the closed port still clears
    // the flag.
    link.StopComm();
    EXPECT_FALSE(CommRun);
    EXPECT_FALSE(control.portOpen());
    CommRun = true;
    link.StopComm(); // on a closed port it only clears CommRun
    EXPECT_FALSE(CommRun);

    // The same window starts again after a stop.
    EXPECT_TRUE(link.StartComm(name, settings, tt, addr));
}

// While the port is open, a new start fails at the port-number stage and leaves the running link
// untouched.
TEST_F(LinkTest, StartingAgainWithoutAStopIsRefused) {
    platform::SerialControl control;
    SerialLink link(control);
    QString name = "Simulated RS-485 adapter (COM1)", settings = "9600,n,8,1", tt = "400",
            addr = "1";
    ASSERT_TRUE(link.StartComm(name, settings, tt, addr));
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(sim.boxes.shown.size(), 1U);
    // The control refuses a new port number while its port is open.
    EXPECT_EQ(sim.boxes.shown[0].text, SerialLink::StageMessage(3));
    EXPECT_TRUE(control.portOpen()) << "the running link is left as it was";
}

class CommandTimerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }

    // Counts the admitted ticks of a 1 ms window timer over `ms` of virtual time and the
    // times at which they came.
    std::vector<double> admitted(double ms) {
        // The clock advances in 1 ms steps, so an admission is seen up to 1 ms after it falls due.
        std::vector<double> at;
        // The end is fixed once before the loop, so a run of ms milliseconds takes exactly ms
        // steps however long CommandTimeUp runs.
        const auto end = sim.clock.now() + static_cast<SimClock::Nanos>(ms * SimClock::kMs);
        while (sim.clock.now() < end) {
            sim.clock.advanceMs(1.0);
            if (CommandTimeUp()) {
                at.push_back(sim.clock.nowMs());
            }
        }
        return at;
    }

    platform::sim::SimPlatform sim;
};

TEST_F(CommandTimerTest, AdmitsOncePerIntervalAndCorrectsSmallLateness) {
    StartCommandTimer(400);
    // Per10ms and Per333ms are counter spans at 10000 per millisecond: 10 ms gives 100000, and a
    // third of a second gives 3333333.
    EXPECT_EQ(Per10ms, 100000);
    EXPECT_EQ(Per333ms, 3333333);
    const auto at = admitted(2000.0);
    ASSERT_GE(at.size(), 4U);
    // The tick after 400 ms is admitted at 401 ms (E must exceed T); the 1 ms lateness is
    // taken off the next interval, so the pace stays at 400 ms.
    EXPECT_DOUBLE_EQ(at[0], 401.0);
    // Every later gap is 400 ± 1 ms, because lateness from the stepping is subtracted from the
    // next interval instead of adding up.
    for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_NEAR(at[i] - at[i - 1], 400.0, 1.0 + 1e-9);
    }
}

// A tick 20 ms late leaves TickCorrection at 0, so the next one comes a full interval later and is
// first seen at 821 ms. A tick 9 ms late stores 9 × 10000 = 90000 counts to take off the next
// interval.
TEST_F(CommandTimerTest, LatenessBeyondTenMillisecondsIsNotCarried) {
    StartCommandTimer(400);
    sim.clock.advanceMs(420.0); // a tick 20 ms late
    ASSERT_TRUE(CommandTimeUp());
    EXPECT_EQ(TickCorrection, 0);
    const auto at = admitted(500.0);
    ASSERT_FALSE(at.empty());
    EXPECT_DOUBLE_EQ(at[0], 420.0 + 401.0);

    StartCommandTimer(400);
    sim.clock.advanceMs(409.0); // 9 ms late: carried
    ASSERT_TRUE(CommandTimeUp());
    EXPECT_EQ(TickCorrection, 90000);
}

// In these rows states 1 and 4 count as unanswered, and states 0 and 2 as answered. Only a write
// function (0x05, 0x0F or 0x10) with no answer stretches the wait to about 334 ms. Otherwise, at a
// 1 ms interval, the first admission comes about 2 ms after the start.
TEST_F(CommandTimerTest, AnUnansweredWriteWaitsAThirdOfASecond) {
    struct Case {
        std::uint8_t func;
        std::uint8_t state;
        double firstAt;
    };
    const Case cases[] = {
        {0x10, 4, 334.0}, {0x05, 1, 334.0}, {0x0F, 4, 334.0}, // write, unanswered or rejected
        {0x10, 2, 2.0},   {0x05, 0, 2.0},                     // write answered
        {0x03, 4, 2.0},   {0x01, 1, 2.0},                     // read unanswered
    };
    for (const Case& c : cases) {
        StartCommandTimer(1);
        TxFunc = c.func;
        CommState = c.state;
        const auto at = admitted(400.0);
        ASSERT_FALSE(at.empty());
        // The clock runs on across rows, so the first admission is measured from the start of this
        // row's 400 ms window.
        EXPECT_NEAR(at[0] - (sim.clock.nowMs() - 400.0), c.firstAt, 1.0)
            << int(c.func) << "/" << int(c.state);
    }
}

TEST_F(CommandTimerTest, TheLow32BitsMayWrap) {
    // An offset of 1,000,000 counts at 10000 per millisecond is the 100 ms before the low 32 bits
    // wrap.
    sim.clock.setCounterOffset(0xFFFFFFFFULL - 1'000'000ULL); // wraps 100 ms in
    StartCommandTimer(400);
    const auto at = admitted(1300.0);
    // 1300 ms holds admissions near 401, 801 and 1201 ms, so there are exactly three, one of them
    // after the wrap.
    ASSERT_EQ(at.size(), 3U);
    EXPECT_NEAR(at[1] - at[0], 400.0, 1.0);
    EXPECT_GT(CommandEarliestDue(), NowCount);
}

} // namespace
} // namespace ktrf

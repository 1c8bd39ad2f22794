/*
 * Exercises the platform layer on a simulated platform: parsing of line-settings text, the serial
 * control's receive event, its refusals, and the window timer. The fixture's SimPlatform supplies
 * a serial line that peers attach to by port number, and a virtual clock. Nothing moves until the
 * clock is advanced: advancing it carries bytes across the line at the set rate and fires receive
 * events and timer ticks. So each test sets up a port or timer, then steps the clock and checks
 * what happened in that span.
 */
#include "platform/LineSettings.h"
#include "platform/SerialControl.h"
#include "platform/WindowTimer.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

// The stop bits come back counted in halves, so "1" gives 2, "1.5" gives 3 and "2" gives 4, and
// parity is lowercased ("E" gives 'e'); a leading space, a missing or extra field, or a rate
// outside the accepted set (19201) fails the whole parse.
TEST(LineSettings, AcceptsWhatTheControlAccepts) {
    struct Case {
        const char* text;
        bool ok;
        int baud;
        char parity;
        int stopHalfBits;
    };
    const Case cases[] = {
        {"19200,n,8,1", true, 19200, 'n', 2},
        {"9600,n,8,2", true, 9600, 'n', 4},
        {"115200,o,8,1", true, 115200, 'o', 2},
        {"4800,E,8,1", true, 4800, 'e', 2},
        {"1200,n,8,1.5", true, 1200, 'n', 3},
        {"19200n,8,1", false, 0, 0, 0},
        {"19200,n,8", false, 0, 0, 0},
        {"19200,x,8,1", false, 0, 0, 0},
        {"19200,n,9,1", false, 0, 0, 0},
        {"19201,n,8,1", false, 0, 0, 0},
        {" 19200,n,8,1", false, 0, 0, 0},
        {"19200,n,8,3", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"19200,n,8,1,", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto s = parseLineSettings(QString::fromLatin1(c.text));
        ASSERT_EQ(s.has_value(), c.ok) << c.text;
        if (s) {
            EXPECT_EQ(s->baud, c.baud) << c.text;
            EXPECT_EQ(s->parity, c.parity) << c.text;
            EXPECT_EQ(s->stopHalfBits, c.stopHalfBits) << c.text;
        }
    }
}

// Hears every block the master sends and answers it on the same port at the settings it was heard
// at, with the block itself unless reply is set.
struct Echo final : sim::SimPeer {
    void onMasterBlock(const QByteArray& bytes, const LineSettings& settings,
                       sim::SimSerialLine& line, int port) override {
        heard.push_back(bytes);
        line.peerSend(port, reply.isEmpty() ? bytes : reply, settings, 0);
    }
    std::vector<QByteArray> heard;
    QByteArray reply;
};

class SerialControlTest : public ::testing::Test {
protected:
    sim::SimPlatform sim;
};

TEST_F(SerialControlTest, ReceiveEventFiresOnceThresholdIsReached) {
    Echo peer;
    sim.line.attach(1, &peer);
    SerialControl control;
    control.setCommPort(1);
    control.setSettings("9600,n,8,1");
    control.setPortOpen(true);
    std::vector<QByteArray> events;
    control.onComm = [&] {
        EXPECT_EQ(control.commEvent(), SerialControl::comEvReceive);
        events.push_back(control.input());
    };
    control.setRThreshold(8);
    control.output(QByteArray::fromHex("0103000000020000"));
    sim.clock.advanceMs(8.0); // 8 bytes at 9600 take 8.3 ms each way
    EXPECT_TRUE(events.empty());
    // Each way takes 8 bytes × 10 bits / 9600 ≈ 8.3 ms, so the echo is in by about 16.7 ms; by 28
    // ms it has crossed the threshold of 8 and raised one event.
    sim.clock.advanceMs(20.0);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].size(), 8);

    // A reply shorter than the threshold never raises the event.
    peer.reply = QByteArray::fromHex("0183");
    control.output(QByteArray::fromHex("0103000000020000"));
    sim.clock.advanceMs(50.0);
    EXPECT_EQ(events.size(), 1U);
    // The two reply bytes stay below the threshold of 8 and wait in the buffer until the count is
    // set to zero, which drops them.
    EXPECT_EQ(control.inBufferCount(), 2);
    control.setInBufferCount(0);
    EXPECT_EQ(control.inBufferCount(), 0);
}

TEST_F(SerialControlTest, ReceiverHearsOnlyMatchingSettings) {
    Echo peer;
    sim.line.attach(1, &peer);
    SerialControl control;
    control.setCommPort(1);
    control.setSettings("19200,e,8,1");
    control.setPortOpen(true);
    control.setRThreshold(1);
    int events = 0;
    control.onComm = [&] {
        ++events;
        control.input();
    };
    // The peer answers at the settings it heard; the master then listens at another rate.
    control.output("ab");
    sim.clock.advanceMs(0.5);
    // The first echo comes back at 19200 while the master now listens at 9600, so it is not heard;
    // the second exchange is all at 9600, and with a threshold of 1 and the handler draining the
    // buffer, its two bytes give two events.
    control.setSettings("9600,e,8,1");
    sim.clock.advanceMs(20.0);
    EXPECT_EQ(events, 0);
    control.output("ab");
    sim.clock.advanceMs(20.0);
    EXPECT_EQ(events, 2);
}

TEST_F(SerialControlTest, RefusesBadPropertiesAndBusyPorts) {
    SerialControl control;
    EXPECT_THROW(control.setCommPort(0), SerialError);
    EXPECT_THROW(control.setCommPort(256), SerialError);
    EXPECT_THROW(control.setSettings("19200n,8,1"), SerialError);
    control.setCommPort(2); // a number is accepted; the port is missing only at open
    EXPECT_THROW(control.setPortOpen(true), SerialError);
    control.setCommPort(1);
    sim.line.setHeldElsewhere(1, true);
    EXPECT_THROW(control.setPortOpen(true), SerialError);
    sim.line.setHeldElsewhere(1, false);
    control.setPortOpen(true);
    // A port already opened by one control cannot be opened by a second.
    SerialControl other;
    other.setCommPort(1);
    EXPECT_THROW(other.setPortOpen(true), SerialError);
    control.setPortOpen(false);
    EXPECT_THROW(control.output("x"), SerialError);
}

TEST_F(SerialControlTest, WindowTimerDropsTicksWhileItsHandlerRuns) {
    int ticks = 0;
    int nested = 0;
    WindowTimer* self = nullptr;
    WindowTimer timer([&] {
        ++ticks;
        if (ticks == 1) {
            // A handler that lets the message loop run for 50 ms of virtual time.
            sim.clock.advanceMs(50.0);
            // While the first tick's handler runs 50 ms of virtual time, five intervals pass, yet
            // ticks is still 1 here: no tick starts inside another.
            nested = ticks;
        }
    });
    self = &timer;
    timer.setInterval(10);
    timer.setEnabled(true);
    sim.clock.advanceMs(10.0);
    EXPECT_EQ(nested, 1) << "no tick ran inside the first";
    sim.clock.advanceMs(100.0);
    EXPECT_GE(ticks, 10);
    timer.setEnabled(false);
    const int stopped = ticks;
    sim.clock.advanceMs(100.0);
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(self->inTick());
}

TEST_F(SerialControlTest, IntervalZeroStopsTheTimer) {
    int ticks = 0;
    WindowTimer timer([&] { ++ticks; });
    // With no interval set the enabled timer gives no ticks; at 1 ms, 100 ms of virtual time gives
    // exactly 100.
    timer.setEnabled(true);
    sim.clock.advanceMs(100.0);
    EXPECT_EQ(ticks, 0);
    timer.setInterval(1);
    sim.clock.advanceMs(100.0);
    EXPECT_EQ(ticks, 100);
}

} // namespace
} // namespace ktrf::platform

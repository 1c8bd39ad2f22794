#include "common/SharedState.h"
#include "engine/PortList.h"
#include "engine/SerialLink.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"
#include "support/PtyPort.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace ktrf {
namespace {

// Real pseudo-terminals behind links in a private link folder, on the system back ends.
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ResetSharedState();
    }
    QString entry() const { return pty.entry(); }

    testsupport::PtyPort pty{201};
    const int master = pty.master();
    const QString slavePath = pty.slavePath();
};

TEST_F(PtyTest, ALinkGivesThePseudoTerminalItsComNumber) {
    const QString e = entry();
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e, slavePath.mid(5) + " (COM201)");
    EXPECT_EQ(ComPortNumber(e), 201);
    EXPECT_EQ(platform::services().ports->devicePath(201), slavePath);
    EXPECT_TRUE(platform::services().ports->devicePath(202).isEmpty());
}

TEST_F(PtyTest, StartCommOpensThePtyAndBytesFlowBothWays) {
    for (const char* format : {"9600,n,8,1", "9600,n,8,2", "9600,o,8,1", "9600,e,8,1"}) {
        platform::SerialControl control;
        SerialLink link(control);
        QString name = entry(), settings = format, tt = "400", addr = "1";
        ASSERT_TRUE(link.StartComm(name, settings, tt, addr))
            << format << (pty.shown.empty() ? "" : pty.shown[0].toStdString());
        ASSERT_TRUE(pty.shown.empty());

        QByteArray got;
        control.setRThreshold(4);
        control.onComm = [&] { got += control.input(); };
        ASSERT_EQ(::write(master, "\x01\x02\x03\x04", 4), 4);
        QElapsedTimer t;
        t.start();
        while (got.size() < 4 && t.elapsed() < 2000) {
            platform::DoEvents();
        }
        EXPECT_EQ(got, QByteArray("\x01\x02\x03\x04", 4)) << format;

        control.output("\x10\x20");
        char buf[8] = {};
        qint64 n = 0;
        t.restart();
        while (n < 2 && t.elapsed() < 2000) {
            platform::DoEvents();
            const auto r = ::read(master, buf + n, sizeof buf - static_cast<std::size_t>(n));
            if (r > 0) {
                n += r;
            }
        }
        EXPECT_EQ(QByteArray(buf, static_cast<int>(n)), QByteArray("\x10\x20", 2)) << format;
        link.StopComm();
        EXPECT_FALSE(control.portOpen());
    }
}

TEST_F(PtyTest, APortHeldOpenElsewhereFailsTheBusyProbe) {
    QSerialPort holder(slavePath);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    platform::SerialControl control;
    SerialLink link(control);
    QString name = entry(), settings = "9600,n,8,1", tt = "400", addr = "1";
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(pty.shown.size(), 1U);
    EXPECT_EQ(pty.shown[0], "  串口被占用！         ");
    holder.close();
    pty.shown.clear();
    EXPECT_TRUE(link.StartComm(name, settings, tt, addr));
    EXPECT_TRUE(pty.shown.empty());
}

// A pseudo-terminal takes no 7 data bits: the port is free, so the start says the line
// settings could not be applied, not that the port is in use, and leaves it free.
TEST_F(PtyTest, SettingsThePortCannotTakeAreNotABusyPort) {
    platform::SerialControl control;
    SerialLink link(control);
    QString name = entry(), settings = "9600,n,7,1", tt = "400", addr = "1";
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(pty.shown.size(), 1U);
    EXPECT_EQ(pty.shown[0], "  波特率或通信数据格式设置错误！         ");
    EXPECT_FALSE(control.portOpen());
    pty.shown.clear();
    settings = "9600,n,8,1";
    EXPECT_TRUE(link.StartComm(name, settings, tt, addr));
    EXPECT_TRUE(pty.shown.empty());
    link.StopComm();
}

// Serial tools commonly take an exclusive flock on the device rather than Qt's lock file; a
// port so held is in use, even for a program running as root.
TEST_F(PtyTest, APortLockedWithFlockElsewhereIsInUse) {
    const int holder = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    platform::SerialControl control;
    SerialLink link(control);
    QString name = entry(), settings = "9600,n,8,1", tt = "400", addr = "1";
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(pty.shown.size(), 1U);
    EXPECT_EQ(pty.shown[0], SerialLink::StageMessage(5));
    ::close(holder);
    pty.shown.clear();
    EXPECT_TRUE(link.StartComm(name, settings, tt, addr));
    EXPECT_TRUE(pty.shown.empty());
    // And while this program holds the port, another flock on it fails.
    const int other = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    link.StopComm();
}

// More arrives than the receive buffer holds, so reading from the device stops until room is
// made; a clear makes it, and what comes next is read. The start sets the modem lines, which a
// pseudo-terminal has not, so an unrelated error stands on the port while this runs.
TEST_F(PtyTest, AClearAfterAFloodLetsTheNextBytesIn) {
    platform::SerialControl control;
    SerialLink link(control);
    QString name = entry(), settings = "9600,n,8,1", tt = "400", addr = "1";
    ASSERT_TRUE(link.StartComm(name, settings, tt, addr));
    const QByteArray flood(6000, '\x55');
    ASSERT_EQ(::write(master, flood.constData(), static_cast<std::size_t>(flood.size())),
              flood.size());
    QElapsedTimer t;
    t.start();
    int held = -1;
    while (t.elapsed() < 2000) {
        platform::DoEvents();
        if (control.inBufferCount() == held && held > 0) {
            break; // it has stopped taking more
        }
        held = control.inBufferCount();
        QThread::msleep(20);
    }
    ASSERT_GT(held, 0);
    ASSERT_LT(held, flood.size()) << "the buffer took the whole flood";

    control.clearBuffers();
    QByteArray got;
    control.setRThreshold(4);
    control.onComm = [&] { got += control.input(); };
    ASSERT_EQ(::write(master, "\x01\x02\x03\x04", 4), 4);
    t.restart();
    while (got.size() < 4 && t.elapsed() < 2000) {
        platform::DoEvents();
    }
    EXPECT_EQ(got, QByteArray("\x01\x02\x03\x04", 4));
    link.StopComm();
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The adapter is pulled out while requests go out: the port closes instead of spinning on
// write errors and hang-ups, and a new start fails at the port number, not "port in use".
TEST_F(PtyTest, ALostDeviceClosesThePortWithoutABusyLoop) {
    platform::SerialControl control;
    SerialLink link(control);
    QString name = entry(), settings = "9600,n,8,1", tt = "400", addr = "1";
    ASSERT_TRUE(link.StartComm(name, settings, tt, addr));
    pty.unplug();
    const double cpuBefore = ProcessCpuSeconds();
    // The real event loop, as the program runs it: a request every 50 ms for 1.5 s.
    QEventLoop loop;
    QTimer requests;
    QObject::connect(&requests, &QTimer::timeout,
                     [&] { link.SendRequest(QByteArray("\x01\x03\x00\x00\x00\x02\xc4\x0b", 8)); });
    requests.start(50);
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    requests.stop();
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    EXPECT_FALSE(control.portOpen());
    EXPECT_LT(cpu, 0.5) << "a lost device must not keep a core busy";
    if (!platform::services().ports->devicePath(201).isEmpty()) {
        // Tests running beside this one make terminals too: the freed number may be taken.
        GTEST_SKIP() << "the terminal's device path belongs to another terminal now";
    }
    pty.shown.clear();
    EXPECT_FALSE(link.StartComm(name, settings, tt, addr));
    ASSERT_EQ(pty.shown.size(), 1U);
    EXPECT_EQ(pty.shown[0], SerialLink::StageMessage(3));
}

} // namespace
} // namespace ktrf

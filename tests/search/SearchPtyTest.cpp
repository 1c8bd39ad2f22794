// A search over a real pseudo-terminal, on the system back ends: the module behind it is a
// thread that answers on the master side.

#include "SearchFixture.h"
#include "common/SharedState.h"
#include "search/FindTxComm.h"
#include "search/FormErr.h"
#include "search/FormFind.h"
#include "support/ModbusSlaveCore.h"
#include "support/PtyPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <ctime>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace ktrf {
namespace {

// Gives -1 once the search has ended and the engine is gone.
int FindStationOf(FormFind& window) {
    return window.Engine() != nullptr ? window.Engine()->FindStation : -1;
}

class SearchOnAPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ResetSharedState();
        // The search opens this pseudo-terminal, not a simulated port.
        ComName = pty.entry();
    }
    void TearDown() override {
        // The module thread reads this flag on each loop pass, at least every 20 ms poll, so the
        // join below returns promptly.
        stop = true;
        if (module.joinable()) {
            module.join();
        }
    }

    // Answers every 8-byte request that reaches the master side, as the module would.
    void StartModule(std::uint16_t modelCode, int station) {
        // The thread builds its own slave core and shares only the pty, the stop flag and the
        // captured arguments with the test.
        module = std::thread([this, modelCode, station] {
            testsupport::ModbusSlaveCore core(modelCode, station,
                                              *platform::parseLineSettings("9600,n,8,1"));
            core.setVersion(226);
            QByteArray pending;
            while (!stop) {
                // The 20 ms timeout brings the loop back to check stop even when nothing arrives.
                pollfd p{pty.master(), POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0 || (p.revents & POLLIN) == 0) {
                    continue;
                }
                char buf[256];
                const auto n = ::read(pty.master(), buf, sizeof buf);
                if (n <= 0) {
                    continue;
                }
                // Bytes collect in pending because one read may return part of a request or
                // several requests.
                pending.append(buf, static_cast<int>(n));
                // Cuts the stream into 8-byte frames with no resynchronising. For example, 12
                // bytes read leave 4 waiting for the next read.
                while (pending.size() >= 8) {
                    const QByteArray frame = pending.left(8);
                    pending.remove(0, 8);
                    // Frames the core returns no answer for get no reply, and the search sees
                    // silence.
                    if (const auto reply = core.answer(frame)) {
                        (void)!::write(pty.master(), reply->constData(),
                                       static_cast<std::size_t>(reply->size()));
                    }
                }
            }
        });
    }

    testsupport::PtyPort pty{202};
    std::thread module;
    std::atomic<bool> stop{false};
};

TEST_F(SearchOnAPty, ASearchAtN81FindsTheModuleBehindThePort) {
    // The search below tries only 9600,n,8,1, the settings the core was built with.
    StartModule(0x2202, 3);
    FormFind window;
    BaudMask = 16;  // 9600
    FormatMask = 1; // n,8,1
    // Range 1 limits the search to the stations marked in LocalEnable.
    SearchRange = 1;
    LocalEnable[0] = (1 << 2) | (1 << 3); // stations 3 and 4: one answers, one does not

    window.CommandFind_Click();
    QElapsedTimer t;
    t.start();
    // This loop uses real time, because the search runs on the system back ends. It pumps events
    // and sleeps 2 ms until the engine clears or 5 s pass.
    while (window.Engine() != nullptr && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(2);
    }
    ASSERT_EQ(window.Engine(), nullptr) << "the search did not end";
    EXPECT_TRUE(pty.shown.empty());
    ASSERT_EQ(window.List1->count(), 1);
    EXPECT_EQ(window.List1->item(0)->text(),
              ListLine("V3238T", "2.26", "  3", "  9600", "n,8,1", kTC2));
    // The found module's baud is also recorded in shared state, not only in the list.
    EXPECT_EQ(ModuleBaud[0], 9600);
    EXPECT_FALSE(CommRun);
}

// The adapter is pulled out during a search: no core is kept busy, and the search ends with
// the port failure instead of polling the remaining stations into nothing.
TEST_F(SearchOnAPty, ALostDeviceEndsTheSearchWithThePortFailure) {
    // No module thread is started, so every station goes unanswered and the search walks on
    // steadily.
    FormFind window;
    BaudMask = 16;  // 9600
    FormatMask = 1; // n,8,1
    SearchRange = 0;
    window.CommandFind_Click();
    QElapsedTimer t;
    t.start();
    // A few stations go out first.
    while (FindStationOf(window) < 3 && t.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_GE(FindStationOf(window), 3);
    // Removes the device under the open port mid-search.
    pty.unplug();
    timespec before{};
    // Measures process CPU time, not wall time, so a search spinning on the failed port shows up
    // against the 0.5 s limit below.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    QEventLoop loop;
    QTimer poll;
    // Checks every 20 ms and gives up after 10 s of test time, so a hung search fails instead of
    // blocking.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.Engine() == nullptr || t.elapsed() > 10000) {
            loop.quit();
        }
    });
    poll.start(20);
    loop.exec();
    timespec after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpu = static_cast<double>(after.tv_sec - before.tv_sec) +
                       static_cast<double>(after.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_EQ(window.Engine(), nullptr) << "the search did not end";
    EXPECT_LT(cpu, 0.5) << "a lost device must not keep a core busy";
    // The port failure is reported through the error window's label.
    ASSERT_NE(FormErr::Loaded(), nullptr);
    EXPECT_EQ(FormErr::Loaded()->Label1->text(), QStringLiteral("串口启动失败"));
    // Deleted here because this fixture's TearDown does not delete it.
    delete FormErr::Loaded();
}

} // namespace
} // namespace ktrf

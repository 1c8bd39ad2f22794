#include "platform/PerfCounter.h"
#include "platform/Services.h"
#include "platform/WindowTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace ktrf::platform {
namespace {

// A 1 ms window timer told to idle sleeps through the interval and ticks again at the due
// count itself, neither before it nor a millisecond or more after it.
TEST(QtTimerWake, SleepsUntilTheDueCount) {
    const Services saved = services();
    installSystemServices();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    std::vector<std::uint64_t> ticks;
    std::uint64_t due = 0;
    WindowTimer* self = nullptr;
    WindowTimer timer([&] {
        ticks.push_back(services().counter->count());
        if (ticks.size() == 1) {
            due = ticks[0] + 30 * perMs + perMs / 3;
            self->idleUntil(due);
        }
    });
    self = &timer;
    timer.setInterval(1);
    timer.setEnabled(true);
    QElapsedTimer wall;
    wall.start();
    while (ticks.size() < 2 && wall.elapsed() < 1000) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    timer.setEnabled(false);
    installServices(saved);
    ASSERT_GE(ticks.size(), 2U);
    EXPECT_GE(ticks[1], due);
    // Generous for a loaded machine; on an idle one the wake comes within a fraction of 1 ms.
    EXPECT_LT(ticks[1] - due, 10 * perMs);
}

// The machine's clock, read by a thread that may be held up (preempted) just before a reading,
// once, at the next reading after hold() is called. Counts its readings.
class HeldCounter final : public PerfCounter {
public:
    std::uint64_t count() const override {
        ++reads_;
        if (holdMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs_));
            holdMs_ = 0;
        }
        return clock_.count();
    }
    void hold(int ms) { holdMs_ = ms; }
    std::uint64_t reads() const { return reads_; }

private:
    SystemPerfCounter clock_;
    mutable int holdMs_ = 0;
    mutable std::uint64_t reads_ = 0;
};

// A thread held up while a timer is set (here at the reading of the counter that goes with the
// setting) must not leave the timer's notion of its due time later than the timer file's own:
// the file would read as ready while the timer still took each notification for a stale one,
// and the loop would wake again at once, over and over, for as long as the hold-up lasted (for
// a timer never set again, at every interval). The counter is read a few times a tick; a busy
// loop reads it thousands of times.
TEST(QtTimerWake, AHoldUpWhileSettingTheTimerDoesNotMakeTheLoopSpin) {
    const Services saved = services();
    installSystemServices();
    HeldCounter counter;
    Services withHold = services();
    withHold.counter = &counter;
    installServices(withHold);
    constexpr int kInterval = 5;
    constexpr int kRunMs = 400;
    std::size_t ticks = 0;
    WindowTimer timer([&] { ++ticks; });
    timer.setInterval(kInterval);
    counter.hold(50);
    const std::uint64_t readsBefore = counter.reads();
    timer.setEnabled(true);
    QEventLoop loop;
    QTimer::singleShot(kRunMs, &loop, &QEventLoop::quit);
    loop.exec();
    timer.setEnabled(false);
    const std::uint64_t reads = counter.reads() - readsBefore;
    installServices(saved);
    // About 80 ticks; a loaded machine may cost some.
    EXPECT_GE(ticks, 5U);
    EXPECT_LT(reads, 10 * ticks + 20) << ticks << " ticks";
}

// A loop stalled for longer than two intervals gets one tick when it resumes, and the tick
// after that a whole interval later: missed ticks are not caught up back to back, which would
// send two requests onto the bus as one chunk.
TEST(QtTimerWake, AfterAStallOneTickThenAWholeInterval) {
    const Services saved = services();
    installSystemServices();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    constexpr int kInterval = 40;
    // Ending just before a tick's due time is the worst case: the owed tick and the next one
    // would come a fraction of a millisecond apart.
    for (const int stallMs :
         {2 * kInterval - 2, 3 * kInterval - 1, 3 * kInterval + kInterval / 2}) {
        SCOPED_TRACE(stallMs);
        std::vector<std::uint64_t> ticks;
        WindowTimer timer([&] {
            ticks.push_back(services().counter->count());
            if (ticks.size() == 2) {
                // The whole process stops (a tracer, a swap storm) right after this tick.
                const std::uint64_t until =
                    ticks.back() + static_cast<std::uint64_t>(stallMs) * perMs;
                while (services().counter->count() < until) {
                }
            }
        });
        timer.setInterval(kInterval);
        timer.setEnabled(true);
        QElapsedTimer wall;
        wall.start();
        while (ticks.size() < 5 && wall.elapsed() < 3000) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
        timer.setEnabled(false);
        ASSERT_GE(ticks.size(), 5U);
        for (std::size_t k = 2; k < ticks.size(); ++k) {
            EXPECT_GE(ticks[k] - ticks[k - 1], static_cast<std::uint64_t>(kInterval - 5) * perMs)
                << "tick " << k;
        }
    }
    installServices(saved);
}

// Read system calls made by this process so far.
std::uint64_t ProcessReads() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("syscr:")) {
            return line.mid(6).trimmed().toULongLong();
        }
    }
    return 0;
}

// A paced timer, set again at every tick as the engine's is, is not read at its ticks:
// setting it has already cleared what it held, and the read would be a system call per tick
// for nothing. The ticks still come one per pace.
TEST(QtTimerWake, APacedTimerIsNotReadAtItsTicks) {
    const Services saved = services();
    installSystemServices();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    constexpr std::size_t kTicks = 12;
    std::vector<std::uint64_t> ticks;
    QEventLoop loop;
    WindowTimer* self = nullptr;
    WindowTimer timer([&] {
        ticks.push_back(services().counter->count());
        if (ticks.size() == kTicks) {
            loop.quit();
        } else {
            self->idleUntil(ticks.back() + 5 * perMs);
        }
    });
    self = &timer;
    timer.setInterval(1);
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    const std::uint64_t readsBefore = ProcessReads();
    timer.setEnabled(true);
    loop.exec();
    const std::uint64_t reads = ProcessReads() - readsBefore;
    timer.setEnabled(false);
    installServices(saved);
    ASSERT_EQ(ticks.size(), kTicks);
    for (std::size_t k = 2; k < ticks.size(); ++k) {
        EXPECT_GE(ticks[k] - ticks[k - 1], 5 * perMs) << "tick " << k;
    }
    // The reading of /proc/self/io itself counts too.
    EXPECT_LT(reads, kTicks / 2);
}

// One run of a request timer paced as the engine is (a 1 ms timer that sleeps to the next due
// time after each request, every 400 ms) beside a lenient and a strict 100 ms screen timer.
struct SharingRun {
    std::size_t onTime = 0; // requests after the first meeting that came on time
    std::size_t met = 0;    // of those, the ones with a screen tick just before them
    std::size_t screenTicks = 0;
    std::size_t strictTicks = 0;
    std::string timeline;
};

SharingRun RunSharing() {
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    constexpr std::uint64_t kRequestMs = 400;
    std::vector<std::uint64_t> requests;
    std::vector<std::uint64_t> screen;
    std::vector<std::uint64_t> strict;
    WindowTimer* requestTimer = nullptr;
    WindowTimer request([&] {
        const std::uint64_t now = services().counter->count();
        if (!requests.empty() && now < requests.front() + requests.size() * kRequestMs * perMs) {
            return;
        }
        requests.push_back(now);
        requestTimer->idleUntil(requests.front() + requests.size() * kRequestMs * perMs);
    });
    requestTimer = &request;
    WindowTimer lenient([&] { screen.push_back(services().counter->count()); });
    WindowTimer notLenient([&] { strict.push_back(services().counter->count()); });
    lenient.setLenient(true);
    request.setInterval(1);
    request.setEnabled(true);
    QElapsedTimer wall;
    wall.start();
    const auto runUntil = [&](const std::function<bool()>& done, int ms) {
        while (!done() && wall.elapsed() < ms) {
            QEventLoop loop;
            QTimer::singleShot(1, &loop, &QEventLoop::quit);
            loop.exec();
        }
    };
    runUntil([&] { return !requests.empty(); }, 1000);
    SharingRun run;
    if (requests.empty()) {
        return run;
    }
    // The lenient timer starts so that its ticks come 5 ms before a request's: it moves behind
    // the request it would otherwise wake just before. The strict one starts half an interval
    // away, so that the lenient timer has only the requests to meet.
    runUntil([&] { return services().counter->count() >= requests.front() + 295 * perMs; }, 1000);
    lenient.setInterval(100);
    lenient.setEnabled(true);
    runUntil([&] { return services().counter->count() >= requests.front() + 345 * perMs; }, 1000);
    notLenient.setInterval(100);
    notLenient.setEnabled(true);
    runUntil([&] { return requests.size() >= 8; }, 5000);
    request.setEnabled(false);
    lenient.setEnabled(false);
    notLenient.setEnabled(false);

    const auto at = [&](char what, std::uint64_t t) {
        const std::uint64_t us = (t - requests.front()) * 1000 / perMs;
        run.timeline +=
            what + std::to_string(us / 1000) + "." + std::to_string(us % 1000 / 100) + " ";
    };
    for (const std::uint64_t t : requests) {
        at('R', t);
    }
    for (const std::uint64_t t : screen) {
        at('S', t);
    }
    // Just before the request: the screen shows what the request is about to act on. (Within
    // 3 ms, for a slow sanitizer build; on its own the screen tick would come 5 ms before.)
    for (std::size_t k = 2; k < requests.size(); ++k) {
        if (requests[k] - requests.front() > (k * kRequestMs + 2) * perMs) {
            continue;
        }
        ++run.onTime;
        for (const std::uint64_t t : screen) {
            run.met += t <= requests[k] && requests[k] - t < 3 * perMs ? 1 : 0;
        }
    }
    run.screenTicks = screen.size();
    run.strictTicks = strict.size();
    return run;
}

// A lenient screen timer due just after a request timer's tick comes in that same wake-up, just
// before it, and counts on from there, so the two keep meeting, at the rate of a strict timer.
// Sharing is a chance taken when both come on time: on a machine so loaded that the ticks come
// tens of milliseconds late, it is lost for a while, so the run is tried up to three times.
// Without the sharing no run ever meets.
TEST(QtTimerWake, AScreenTimerSharesTheRequestTimersWakeUp) {
    const Services saved = services();
    installSystemServices();
    SharingRun run;
    bool judged = false;
    bool shared = false;
    for (int attempt = 0; attempt < 3 && !shared; ++attempt) {
        run = RunSharing();
        judged = judged || run.onTime >= 3;
        shared = run.onTime >= 3 && run.met >= (run.onTime + 1) / 2;
    }
    installServices(saved);
    if (!judged) {
        GTEST_SKIP() << "too few requests came on time to judge: " << run.timeline;
    }
    EXPECT_TRUE(shared) << run.met << " of " << run.onTime << ": " << run.timeline;
    EXPECT_LE(std::max(run.screenTicks, run.strictTicks) -
                  std::min(run.screenTicks, run.strictTicks),
              2U);
}

// A screen tick that comes in another timer's wake-up may end that timer's owner (a panel's
// watchdog closes the window, which unloads the engine): the wake-up ends there and that timer
// does not tick.
TEST(QtTimerWake, AScreenTickMayEndTheTimerWhoseWakeUpItShares) {
    const Services saved = services();
    installSystemServices();
    int strictTicks = 0;
    int screenTicks = 0;
    auto strict = std::make_unique<WindowTimer>([&] { ++strictTicks; });
    WindowTimer screen([&] {
        ++screenTicks;
        strict.reset();
    });
    screen.setLenient(true);
    // The screen timer falls due 3 ms after the strict one.
    screen.setInterval(100);
    strict->setInterval(97);
    screen.setEnabled(true);
    strict->setEnabled(true);
    QElapsedTimer wall;
    wall.start();
    while (screenTicks == 0 && wall.elapsed() < 1000) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    screen.setEnabled(false);
    installServices(saved);
    EXPECT_EQ(screenTicks, 1);
    EXPECT_EQ(strictTicks, 0);
    EXPECT_EQ(strict, nullptr);
}

} // namespace
} // namespace ktrf::platform

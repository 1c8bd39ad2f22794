#include "platform/PerfCounter.h"
#include "platform/QtTimerBackend.h"
#include "platform/Services.h"
#include "platform/WindowTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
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

// A lenient screen timer due just after a request timer's tick comes in that same wake-up, just
// before it, and counts on from there, so the two keep meeting; it keeps its rate, and a timer
// that is not lenient never comes early.
TEST(QtTimerWake, AScreenTimerSharesTheRequestTimersWakeUp) {
    const Services saved = services();
    installSystemServices();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    constexpr int kRequestMs = 400;
    constexpr int kScreenMs = 100;
    std::vector<std::uint64_t> requests;
    std::vector<std::uint64_t> screen;
    std::vector<std::uint64_t> strict;
    WindowTimer* requestTimer = nullptr;
    // Paced as the engine is: a 1 ms timer that sleeps to the next due time after each request.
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
    // Both screen timers start so that their ticks come 5 ms before a request's: the lenient
    // one moves behind the request it would otherwise wake just before.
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
    ASSERT_FALSE(requests.empty());
    runUntil([&] { return services().counter->count() >= requests.front() + 295 * perMs; }, 1000);
    lenient.setInterval(kScreenMs);
    lenient.setEnabled(true);
    // Half an interval apart, so that the lenient timer has only the requests to meet.
    runUntil([&] { return services().counter->count() >= requests.front() + 345 * perMs; }, 1000);
    notLenient.setInterval(kScreenMs);
    notLenient.setEnabled(true);
    runUntil([&] { return requests.size() >= 6; }, 4000);
    request.setEnabled(false);
    lenient.setEnabled(false);
    notLenient.setEnabled(false);
    installServices(saved);
    ASSERT_GE(requests.size(), 6U);

    // After the first meeting, every request's wake-up carries a screen tick (some slack for a
    // loaded machine, where a late wake-up can miss the window).
    std::size_t met = 0;
    for (std::size_t k = 1; k < requests.size(); ++k) {
        for (const std::uint64_t t : screen) {
            // Just before the request: the screen shows what the request is about to act on.
            met += t <= requests[k] && requests[k] - t < perMs / 2 ? 1 : 0;
        }
    }
    EXPECT_GE(met, requests.size() - 3);
    for (std::size_t k = 1; k < screen.size(); ++k) {
        const std::uint64_t gap = screen[k] - screen[k - 1];
        EXPECT_GE(gap, (kScreenMs - QtTimerBackend::kShareMs) * perMs);
    }
    // The rate stays: about as many screen ticks as the strict timer's.
    EXPECT_LE(std::max(screen.size(), strict.size()) - std::min(screen.size(), strict.size()), 2U);
    for (std::size_t k = 1; k < strict.size(); ++k) {
        EXPECT_GE(strict[k] - strict[k - 1], (kScreenMs - 1) * perMs);
    }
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

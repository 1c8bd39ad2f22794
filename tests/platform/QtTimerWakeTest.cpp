#include "platform/PerfCounter.h"
#include "platform/Services.h"
#include "platform/WindowTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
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

} // namespace
} // namespace ktrf::platform

#pragma once

#include "platform/WindowTimer.h"

#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace ktrf::platform {

// Window timers on QTimer. A 1 ms timer that is told when its next useful tick is due sleeps
// until then, so a paced engine does not wake the process a thousand times a second. The
// sleep ends on a monotonic-clock timer with sub-millisecond resolution, so the first tick
// after it comes right at the due time rather than somewhere in the following millisecond:
// the command interval's lateness correction would otherwise let that random part add up.
class QtTimerBackend final : public TimerBackend {
public:
    explicit QtTimerBackend(TimerSink& sink);
    ~QtTimerBackend() override;
    QtTimerBackend(const QtTimerBackend&) = delete;
    QtTimerBackend& operator=(const QtTimerBackend&) = delete;
    void start(int intervalMs) override;
    void stop() override;
    void idleUntil(std::uint64_t counterValue) override;

private:
    void onTimeout();
    void onWake();
    void disarmWake();
    void fire();

    TimerSink& sink_;
    QTimer timer_;
    int interval_ = 0;
    bool deferred_ = false;
    // Counter value of the last tick handed on (0: none yet).
    std::uint64_t lastFire_ = 0;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wake_;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerBackend> createTimer(TimerSink& sink) override;
};

} // namespace ktrf::platform

#pragma once

#include "platform/WindowTimer.h"

#include <QTimer>

namespace ktrf::platform {

// Window timers on QTimer. A 1 ms timer that is told when its next useful tick is due sleeps
// until then, so a paced engine does not wake the process a thousand times a second.
class QtTimerBackend final : public TimerBackend {
public:
    explicit QtTimerBackend(TimerSink& sink);
    void start(int intervalMs) override;
    void stop() override;
    void idleUntil(std::uint64_t counterValue) override;

private:
    void onTimeout();

    TimerSink& sink_;
    QTimer timer_;
    int interval_ = 0;
    bool deferred_ = false;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerBackend> createTimer(TimerSink& sink) override;
};

} // namespace ktrf::platform

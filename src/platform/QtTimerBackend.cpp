#include "platform/QtTimerBackend.h"

#include "platform/PerfCounter.h"
#include "platform/Services.h"

namespace ktrf::platform {

QtTimerBackend::QtTimerBackend(TimerSink& sink) : sink_(sink) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
}

void QtTimerBackend::start(int intervalMs) {
    interval_ = intervalMs;
    deferred_ = false;
    timer_.start(intervalMs);
}

void QtTimerBackend::stop() {
    deferred_ = false;
    timer_.stop();
}

void QtTimerBackend::idleUntil(std::uint64_t counterValue) {
    if (interval_ <= 0 || !timer_.isActive()) {
        return;
    }
    const std::uint64_t now = services().counter->count();
    if (counterValue <= now) {
        return;
    }
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    const std::uint64_t waitMs = (counterValue - now) / perMs; // whole ms, never past the due time
    if (waitMs <= static_cast<std::uint64_t>(interval_)) {
        return;
    }
    deferred_ = true;
    timer_.start(static_cast<int>(std::min<std::uint64_t>(waitMs, 60'000U)));
}

void QtTimerBackend::onTimeout() {
    if (deferred_) {
        deferred_ = false;
        timer_.start(interval_);
    }
    sink_.fire();
}

std::unique_ptr<TimerBackend> QtTimerFactory::createTimer(TimerSink& sink) {
    return std::make_unique<QtTimerBackend>(sink);
}

} // namespace ktrf::platform

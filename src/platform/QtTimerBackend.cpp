#include "platform/QtTimerBackend.h"

#include "platform/PerfCounter.h"
#include "platform/Services.h"

#include <QSocketNotifier>
#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

namespace ktrf::platform {

namespace {

constexpr std::uint64_t kLongestSleepMs = 60'000;

} // namespace

QtTimerBackend::QtTimerBackend(TimerSink& sink) : sink_(sink) {
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
    wakeFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wake_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
        wake_->setEnabled(false);
        QObject::connect(wake_.get(), &QSocketNotifier::activated, [this] { onWake(); });
    }
}

QtTimerBackend::~QtTimerBackend() {
    wake_.reset();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

void QtTimerBackend::start(int intervalMs) {
    interval_ = intervalMs;
    disarmWake();
    timer_.start(intervalMs);
}

void QtTimerBackend::stop() {
    disarmWake();
    timer_.stop();
}

void QtTimerBackend::disarmWake() {
    deferred_ = false;
    if (wake_) {
        wake_->setEnabled(false);
        const itimerspec off{};
        ::timerfd_settime(wakeFd_, 0, &off, nullptr);
    }
}

void QtTimerBackend::idleUntil(std::uint64_t counterValue) {
    if (interval_ <= 0 || !timer_.isActive()) {
        return;
    }
    const std::uint64_t now = services().counter->count();
    if (counterValue <= now) {
        return;
    }
    const std::uint64_t frequency = services().counter->frequency();
    const std::uint64_t perMs = frequency / 1000U;
    const std::uint64_t counts = counterValue - now;
    if (counts <= perMs * static_cast<std::uint64_t>(interval_)) {
        return; // the next ordinary tick is soon enough
    }
    if (wake_) {
        const std::uint64_t capped = std::min(counts, perMs * kLongestSleepMs);
        const std::uint64_t ns =
            capped / frequency * 1'000'000'000U + capped % frequency * 1'000'000'000U / frequency;
        itimerspec at{};
        at.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000U);
        at.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000U);
        if (::timerfd_settime(wakeFd_, 0, &at, nullptr) == 0) {
            timer_.stop();
            deferred_ = true;
            wake_->setEnabled(true);
            return;
        }
    }
    // Whole milliseconds, never past the due time.
    deferred_ = true;
    timer_.start(static_cast<int>(std::min(counts / perMs, kLongestSleepMs)));
}

void QtTimerBackend::onWake() {
    std::uint64_t expirations = 0;
    (void)!::read(wakeFd_, &expirations, sizeof expirations);
    wake_->setEnabled(false);
    if (!deferred_) {
        return;
    }
    deferred_ = false;
    timer_.start(interval_);
    fire();
}

void QtTimerBackend::onTimeout() {
    const std::uint64_t now = services().counter->count();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    const std::uint64_t gap = perMs * static_cast<std::uint64_t>(interval_);
    if (!deferred_ && lastFire_ != 0 && now - lastFire_ < gap) {
        // Qt keeps a timer's phase: after a stall that ended just before a due time, the tick
        // owed for the stall and the next one come a fraction of a millisecond apart. The
        // second waits for the rest of its interval instead, so that two requests never go
        // out back to back.
        const std::uint64_t rest = lastFire_ + gap - now;
        deferred_ = true;
        timer_.start(static_cast<int>((rest + perMs - 1) / perMs));
        return;
    }
    if (deferred_) {
        deferred_ = false;
        timer_.start(interval_);
    }
    fire();
}

void QtTimerBackend::fire() {
    lastFire_ = services().counter->count();
    sink_.fire();
}

std::unique_ptr<TimerBackend> QtTimerFactory::createTimer(TimerSink& sink) {
    return std::make_unique<QtTimerBackend>(sink);
}

} // namespace ktrf::platform

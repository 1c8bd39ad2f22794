/*
 * Maps the Interval and Enabled properties and rest/wake onto start and stop calls of a back end
 * from the installed timer factory. Its running, resting and interval state restarts the back end
 * only when something changed, and ticks that arrive while a handler runs are dropped.
 */
#include "platform/WindowTimer.h"

#include "platform/Services.h"

namespace ktrf::platform {

WindowTimer::WindowTimer(std::function<void()> onTick)
    : onTick_(std::move(onTick)), backend_(services().timers->createTimer(*this)) {}

WindowTimer::~WindowTimer() = default;

void WindowTimer::setInterval(int ms) {
    interval_ = ms < 0 ? 0 : ms;
    apply();
}

void WindowTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    apply();
}

void WindowTimer::apply() {
    const bool run = enabled_ && interval_ > 0;
    // A start happens when the timer begins, leaves a rest or gets a new interval; setting the
    // same interval on a running timer keeps the back end's phase. Setting either property ends a
    // rest.
    if (run && (!running_ || resting_ || runningInterval_ != interval_)) {
        backend_->start(interval_);
    } else if (!run && running_ && !resting_) {
        backend_->stop();
    }
    running_ = run;
    resting_ = false;
    runningInterval_ = interval_;
}

void WindowTimer::idleUntil(std::uint64_t counterValue) {
    if (running_ && !resting_) {
        backend_->idleUntil(counterValue);
    }
}

void WindowTimer::setLenient(bool lenient) {
    backend_->setLenient(lenient);
}

void WindowTimer::rest() {
    if (running_ && !resting_) {
        backend_->stop();
        resting_ = true;
    }
}

void WindowTimer::wake() {
    if (running_ && resting_) {
        backend_->start(interval_);
        resting_ = false;
    }
}

void WindowTimer::fire() {
    if (inTick_ || !running_ || resting_) {
        return;
    }
    inTick_ = true;
    // The guard clears inTick_ even when the handler throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inTick_};
    onTick_();
}

} // namespace ktrf::platform

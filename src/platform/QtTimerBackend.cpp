#include "platform/QtTimerBackend.h"

#include "platform/PerfCounter.h"
#include "platform/Services.h"

#include <QSocketNotifier>
#include <algorithm>
#include <limits>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace ktrf::platform {

namespace {

constexpr std::uint64_t kLongestSleepMs = 60'000;

// The process's timers on timer files, all on the user-interface thread.
std::vector<QtTimerBackend*>& Timers() {
    static std::vector<QtTimerBackend*> timers;
    return timers;
}

timespec ToTimespec(std::uint64_t ns) {
    timespec t{};
    t.tv_sec = static_cast<time_t>(ns / 1'000'000'000U);
    t.tv_nsec = static_cast<long>(ns % 1'000'000'000U);
    return t;
}

} // namespace

QtTimerBackend::QtTimerBackend(TimerSink& sink) : sink_(sink) {
    Timers().push_back(this);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { onTimeout(); });
    wakeFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wake_ = std::make_unique<QSocketNotifier>(wakeFd_, QSocketNotifier::Read);
        QObject::connect(wake_.get(), &QSocketNotifier::activated, [this] { onWake(); });
    }
}

QtTimerBackend::~QtTimerBackend() {
    auto& timers = Timers();
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
    wake_.reset();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
    }
}

bool QtTimerBackend::arm(std::uint64_t counts) {
    const std::uint64_t frequency = services().counter->frequency();
    // Zero would disarm the timer: a tick due now comes as soon as possible instead.
    const std::uint64_t ns = std::max<std::uint64_t>(
        counts / frequency * 1'000'000'000U + counts % frequency * 1'000'000'000U / frequency, 1);
    itimerspec at{};
    at.it_value = ToTimespec(ns);
    at.it_interval = ToTimespec(static_cast<std::uint64_t>(interval_) * 1'000'000U);
    // Read before the setting, so that a hold-up of this thread between the two (preemption)
    // makes the estimate early, never late; and the time set counted back down to whole counts.
    const std::uint64_t before = services().counter->count();
    if (::timerfd_settime(wakeFd_, 0, &at, nullptr) != 0) {
        return false;
    }
    // Setting the timer file also clears the expiries it held.
    dueBy_ =
        before + ns / 1'000'000'000U * frequency + ns % 1'000'000'000U * frequency / 1'000'000'000U;
    ++arms_;
    return true;
}

void QtTimerBackend::TakeExpiries() {
    std::uint64_t expirations = 0;
    if (::read(wakeFd_, &expirations, sizeof expirations) == sizeof expirations) {
        const std::uint64_t perMs = services().counter->frequency() / 1000U;
        dueBy_ += expirations * perMs * static_cast<std::uint64_t>(interval_);
    }
}

void QtTimerBackend::start(int intervalMs) {
    interval_ = intervalMs;
    running_ = intervalMs > 0;
    deferred_ = false;
    if (!wake_) {
        timer_.start(intervalMs);
        return;
    }
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    if (!running_ || !arm(perMs * static_cast<std::uint64_t>(intervalMs))) {
        stop();
    }
}

void QtTimerBackend::stop() {
    running_ = false;
    deferred_ = false;
    if (wake_) {
        const itimerspec off{};
        ::timerfd_settime(wakeFd_, 0, &off, nullptr);
        dueBy_ = std::numeric_limits<std::uint64_t>::max();
        ++arms_;
    } else {
        timer_.stop();
    }
}

void QtTimerBackend::idleUntil(std::uint64_t counterValue) {
    if (!running_) {
        return;
    }
    const std::uint64_t now = services().counter->count();
    if (counterValue <= now) {
        return;
    }
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    const std::uint64_t counts = counterValue - now;
    if (counts <= perMs * static_cast<std::uint64_t>(interval_)) {
        return; // the next ordinary tick is soon enough
    }
    if (wake_) {
        (void)arm(std::min(counts, perMs * kLongestSleepMs));
        return;
    }
    // Whole milliseconds, never past the due time.
    deferred_ = true;
    timer_.start(static_cast<int>(std::min(counts / perMs, kLongestSleepMs)));
}

void QtTimerBackend::onWake() {
    const std::uint64_t now = services().counter->count();
    // dueBy_ is never later than the kernel's expiry, so an early return only happens for a
    // stale notification (the timer was disarmed, set again or read since it was signalled),
    // and the file cannot be readable then: the watch does not fire again at once.
    if (!running_ || now < dueBy_) {
        return;
    }
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    const std::uint64_t gap = perMs * static_cast<std::uint64_t>(interval_);
    // What the wake-up latency varies by from one tick to the next is no reason to wait again.
    const std::uint64_t slack = std::min(gap / 2, perMs);
    if (lastFire_ != 0 && now - lastFire_ + slack < gap) {
        // A timer keeps its phase: after a stall that ended just before a due time, the tick
        // owed for the stall and the next one come a fraction of a millisecond apart. The
        // second waits for the rest of its interval instead, so that two requests never go
        // out back to back.
        (void)arm(lastFire_ + gap - now);
        return;
    }
    if (!lenient_) {
        // Screen timers nearly due tick first, as if they had been due a moment before this
        // one: what they show is the state this tick is about to act on (a panel's caption
        // mark, for one, is cleared by the engine's next request until its reply comes).
        // Their handlers may end this timer's owner, or run a loop in which this tick came.
        const std::weak_ptr<char> alive = alive_;
        ShareWakeUp();
        if (alive.expired() || !running_ || services().counter->count() < dueBy_) {
            return;
        }
    }
    // The expiry is read only when the tick did not set the timer again (which clears it): a
    // paced engine sets it at every tick, and the read would be a system call for nothing.
    const unsigned arms = arms_;
    // Ticks missed while the loop was busy are coalesced into one, as the window system does.
    fire();
    if (arms_ == arms) {
        TakeExpiries();
        if (Lenient()) {
            WaitBehindOthers();
        }
    }
}

void QtTimerBackend::WaitBehindOthers() {
    // Due just before another timer, this one would wake the process on its own a moment
    // before that one does; a little after it instead, it shares that wake-up.
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    for (const QtTimerBackend* other : Timers()) {
        if (other == this || other->lenient_ || !other->running_ || !other->wake_ ||
            other->dueBy_ < dueBy_ || other->dueBy_ - dueBy_ >= perMs * kShareMs) {
            continue;
        }
        const std::uint64_t now = services().counter->count();
        if (other->dueBy_ > now) {
            (void)arm(other->dueBy_ - now + perMs / 4);
        }
        return;
    }
}

void QtTimerBackend::ShareWakeUp() {
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    // A handler below may end or start timers (this one's included): the list is read afresh
    // at each step, this timer is only compared with, and a timer that ticked here is set a
    // whole interval ahead, so it is not taken twice.
    for (std::size_t i = 0; i < Timers().size(); ++i) {
        QtTimerBackend* other = Timers()[i];
        const std::uint64_t now = services().counter->count();
        // One already due comes here too, before this timer's tick, rather than after it by
        // its own notifier in this same pass: the wake-up can come late on a busy machine.
        if (other == this || !other->Lenient() || other->dueBy_ > now + perMs * kShareMs) {
            continue;
        }
        const std::uint64_t gap = perMs * static_cast<std::uint64_t>(other->interval_);
        if (other->arm(gap + perMs * kSharedAfterMs)) {
            other->fire();
        }
    }
}

void QtTimerBackend::onTimeout() {
    const std::uint64_t now = services().counter->count();
    const std::uint64_t perMs = services().counter->frequency() / 1000U;
    const std::uint64_t gap = perMs * static_cast<std::uint64_t>(interval_);
    if (!deferred_ && lastFire_ != 0 && now - lastFire_ < gap) {
        // As in onWake.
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

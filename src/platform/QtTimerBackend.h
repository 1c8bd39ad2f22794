#pragma once

#include "platform/WindowTimer.h"

#include <QTimer>
#include <cstdint>
#include <limits>
#include <memory>

class QSocketNotifier;

namespace ktrf::platform {

// Window timers on a monotonic-clock timer file watched by the Qt event loop. A 1 ms timer that
// is told when its next useful tick is due sleeps until then, so a paced engine does not wake
// the process a thousand times a second; the sleep ends with sub-millisecond resolution, so the
// first tick after it comes right at the due time rather than somewhere in the following
// millisecond (the command interval's lateness correction would otherwise let that random
// part add up). Arming, sleeping and resting are one system call each: the watch on the timer
// file stays on for the timer's whole life, since turning a watch on or off makes the event
// loop wake itself to take the change in.
//
// A lenient timer only paces a screen, where the window system's own timers are only as exact
// as its clock tick: one that is due within kShareMs after another timer's tick comes in that
// wake-up, just before the other's tick, and its ticks count on from there (kSharedAfterMs
// later, so that the other timer, if it comes at a steady pace, finds it due again just after
// itself); one whose next tick would come less than kShareMs before another timer's waits for
// that one instead. A window polling a module then wakes once for its refresh and the
// engine's request together instead of twice.
class QtTimerBackend final : public TimerBackend {
public:
    explicit QtTimerBackend(TimerSink& sink);
    ~QtTimerBackend() override;
    QtTimerBackend(const QtTimerBackend&) = delete;
    QtTimerBackend& operator=(const QtTimerBackend&) = delete;
    void start(int intervalMs) override;
    void stop() override;
    void idleUntil(std::uint64_t counterValue) override;
    void setLenient(bool lenient) override { lenient_ = lenient; }

    static constexpr int kShareMs = 10;
    static constexpr int kSharedAfterMs = 2;

private:
    // The next tick `counts` from now, then one every interval.
    bool arm(std::uint64_t counts);
    // Reads what the timer file holds, so that it stops reading as ready.
    void TakeExpiries();
    void onWake();
    void onTimeout();
    void fire();
    // Lets the screen-pacing timers that are nearly due tick in this wake-up.
    void ShareWakeUp();
    void WaitBehindOthers();
    bool Lenient() const { return lenient_ && running_ && wake_ && interval_ > kShareMs; }

    TimerSink& sink_;
    bool lenient_ = false;
    int interval_ = 0;
    bool running_ = false;
    // Counter value of the last tick handed on (0: none yet).
    std::uint64_t lastFire_ = 0;
    // The counter's value at the armed timer file's next expiry, estimated from below: dueBy_ is
    // never later than the kernel's expiry (it may be a few microseconds early), so an early
    // return in onWake only happens for a stale notification, and the file cannot be readable
    // then. And how often the file has been set or stopped.
    std::uint64_t dueBy_ = std::numeric_limits<std::uint64_t>::max();
    unsigned arms_ = 0;
    int wakeFd_ = -1;
    std::unique_ptr<QSocketNotifier> wake_;
    // Expires with the timer: a tick of another timer run from this one's wake-up may end it.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
    // Used only where no timer file can be had.
    QTimer timer_;
    bool deferred_ = false;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerBackend> createTimer(TimerSink& sink) override;
};

} // namespace ktrf::platform

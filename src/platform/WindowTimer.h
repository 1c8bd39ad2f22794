#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ktrf::platform {

// What a timer back end drives: one call per elapsed interval.
class TimerSink {
public:
    virtual ~TimerSink() = default;
    virtual void fire() = 0;
};

class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    // Ticks every intervalMs from now on (replaces an earlier start).
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    // The owner promises that ticks before this performance-counter value would do nothing,
    // so a back end may sleep until then instead of waking every interval.
    virtual void idleUntil(std::uint64_t /*counterValue*/) {}
    // The ticks only pace what a screen shows: a back end may let one come a little early
    // (never more than a window system's clock tick) to share a wake-up with another timer.
    virtual void setLenient(bool /*lenient*/) {}
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::unique_ptr<TimerBackend> createTimer(TimerSink& sink) = 0;
};

// A window timer: Interval in milliseconds and Enabled, as the windows' timers have them.
// An interval of 0 stops the ticks. A tick that comes while the handler of an earlier tick
// is still on the stack (it let the message loop run) is dropped, as the window system
// coalesces timer messages; so no handler ever runs inside itself.
class WindowTimer final : private TimerSink {
public:
    explicit WindowTimer(std::function<void()> onTick);
    ~WindowTimer() override;
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    bool enabled() const { return enabled_; }
    bool inTick() const { return inTick_; }
    // Enabled, with an interval, and not resting: the timer will wake the process.
    bool active() const { return running_ && !resting_; }

    void idleUntil(std::uint64_t counterValue);
    // See TimerBackend::setLenient. Never for a timer that paces requests on a line: a tick
    // that came early could cut short the time a module has to answer.
    void setLenient(bool lenient);
    // The owner promises that every tick would do nothing until it enables the timer again
    // (or changes its interval): the timer stays enabled but sleeps until then.
    void rest();
    // Ends a rest: the ticks resume, one interval from now. Does nothing otherwise.
    void wake();

private:
    void fire() override;
    void apply();

    std::function<void()> onTick_;
    std::unique_ptr<TimerBackend> backend_;
    int interval_ = 0;
    bool enabled_ = false;
    bool inTick_ = false;
    bool running_ = false;
    bool resting_ = false;
    int runningInterval_ = 0;
};

} // namespace ktrf::platform

#pragma once

#include "platform/MessageLoop.h"
#include "platform/PerfCounter.h"
#include "platform/WindowTimer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace ktrf::platform::sim {

// Delivers what Qt has posted (queued calls, deferred deletes), as a real event loop does
// between two events; a no-op without an application object.
void DeliverPostedEvents();

// A virtual clock: the performance counter, the window timers and the message loop of a
// simulated run. Time moves only when a test advances it; every timer tick and every byte
// delivery is an event at a virtual instant, run in time order (ties in scheduling order).
class SimClock final : public PerfCounter, public TimerFactory, public MessageLoop {
public:
    using Nanos = std::uint64_t;
    static constexpr Nanos kMs = 1'000'000;

    Nanos now() const { return now_; }
    double nowMs() const { return static_cast<double>(now_) / kMs; }

    // PerfCounter: 100 ns counts, plus a settable offset to test the 32-bit wrap.
    std::uint64_t count() const override { return now_ / 100U + counterOffset_; }
    void setCounterOffset(std::uint64_t offset) { counterOffset_ = offset; }

    std::unique_ptr<TimerBackend> createTimer(TimerSink& sink) override;

    // Runs the events that are due now (nothing later), and what Qt has posted.
    void doEvents() override;

    using EventId = std::uint64_t;
    EventId schedule(Nanos at, std::function<void()> action);
    EventId scheduleIn(Nanos delay, std::function<void()> action) {
        return schedule(now_ + delay, std::move(action));
    }
    void cancel(EventId id);

    // Moves time forward, running every event on the way; after each, what Qt has posted is
    // delivered.
    void advance(Nanos by);
    void advanceMs(double ms) { advance(static_cast<Nanos>(ms * kMs)); }
    // Advances until pred() holds (checked after each event) or `limit` has passed; true
    // when pred() held.
    bool advanceUntil(const std::function<bool()>& pred, Nanos limit);
    // Moves time forward without running events, as a handler that takes that long would.
    void jump(Nanos by) { now_ += by; }

    // Total events run, for tests that count work.
    std::uint64_t eventsRun() const { return eventsRun_; }

private:
    void runDue();
    bool runNext(Nanos until);

    Nanos now_ = 0;
    std::uint64_t counterOffset_ = 0;
    std::uint64_t nextSeq_ = 1;
    std::uint64_t eventsRun_ = 0;
    // (time, seq) -> action; the id of an event is its seq.
    std::map<std::pair<Nanos, std::uint64_t>, std::function<void()>> queue_;
    std::map<EventId, Nanos> times_;
};

} // namespace ktrf::platform::sim

/*
 * Simulated time for tests: a queue of actions ordered by time and then by scheduling order, run
 * only when a caller advances the clock or runs what is due, with Qt's posted events delivered
 * after each action. SimTimer builds window timers on it by scheduling its next tick each time one
 * runs.
 */
#include "platform/sim/SimClock.h"

#include <QCoreApplication>
#include <QEvent>

namespace ktrf::platform::sim {

namespace {

class SimTimer final : public TimerBackend {
public:
    SimTimer(SimClock& clock, TimerSink& sink) : clock_(clock), sink_(sink) {}
    ~SimTimer() override { stop(); }

    void start(int intervalMs) override {
        stop();
        interval_ = static_cast<SimClock::Nanos>(intervalMs) * SimClock::kMs;
        next_ = clock_.now() + interval_;
        arm();
    }
    void stop() override {
        if (pending_) {
            clock_.cancel(pending_);
            pending_ = 0;
        }
        interval_ = 0;
    }

private:
    void arm() {
        // The next tick is scheduled before the sink is told, so a handler that stops or restarts
        // the timer cancels that new event rather than a spent one.
        pending_ = clock_.schedule(next_, [this] {
            pending_ = 0;
            next_ += interval_;
            // Ticks missed while time jumped are coalesced into one, as the window system does.
            if (next_ <= clock_.now()) {
                // For example, with interval 10 and next_ at 10 running at 35, next_ becomes 20,
                // which is past, so 45.
                next_ = clock_.now() + interval_;
            }
            arm();
            sink_.fire();
        });
    }

    SimClock& clock_;
    TimerSink& sink_;
    SimClock::Nanos interval_ = 0;
    SimClock::Nanos next_ = 0;
    SimClock::EventId pending_ = 0;
};

} // namespace

void DeliverPostedEvents() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Posted events go first, then deleteLater deletions by their own event type.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void SimClock::doEvents() {
    runDue();
    DeliverPostedEvents();
}

std::unique_ptr<TimerBackend> SimClock::createTimer(TimerSink& sink) {
    return std::make_unique<SimTimer>(*this, sink);
}

SimClock::EventId SimClock::schedule(Nanos at, std::function<void()> action) {
    // An event for the past runs at the current time; the clock never moves back.
    if (at < now_) {
        at = now_;
    }
    // Sequence numbers break ties, so events at the same time run in the order scheduled; times_
    // lets cancel find the queue key from the id.
    const EventId id = nextSeq_++;
    queue_.emplace(std::make_pair(at, id), std::move(action));
    times_.emplace(id, at);
    return id;
}

void SimClock::cancel(EventId id) {
    const auto it = times_.find(id);
    // Cancelling a spent or unknown id does nothing.
    if (it == times_.end()) {
        return;
    }
    queue_.erase(std::make_pair(it->second, id));
    times_.erase(it);
}

bool SimClock::runNext(Nanos until) {
    if (queue_.empty() || queue_.begin()->first.first > until) {
        return false;
    }
    // The event is taken out of the queue before it runs, so the action may schedule or cancel
    // freely.
    auto node = queue_.extract(queue_.begin());
    times_.erase(node.key().second);
    if (node.key().first > now_) {
        now_ = node.key().first;
    }
    ++eventsRun_;
    node.mapped()();
    DeliverPostedEvents();
    return true;
}

void SimClock::runDue() {
    while (runNext(now_)) {
    }
}

void SimClock::advance(Nanos by) {
    const Nanos target = now_ + by;
    while (runNext(target)) {
    }
    // The clock ends exactly at the target even when the last event came earlier.
    if (now_ < target) {
        now_ = target;
    }
}

bool SimClock::advanceUntil(const std::function<bool()>& pred, Nanos limit) {
    const Nanos target = now_ + limit;
    // The predicate is checked before anything runs and after each event; if it never holds, the
    // clock still ends at now plus limit.
    if (pred()) {
        return true;
    }
    while (runNext(target)) {
        if (pred()) {
            return true;
        }
    }
    if (now_ < target) {
        now_ = target;
    }
    return pred();
}

} // namespace ktrf::platform::sim

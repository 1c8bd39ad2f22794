/*
 * Paces commands on the performance counter. StartCommandTimer must run first: it turns
 * milliseconds into counter ticks and records the start count. CommandTimeUp is then polled and
 * fires at most once per interval. CommandEarliestDue gives a poller the count it may sleep until.
 * All three share the globals of CommandTimer.h and compare only the low 32 bits of the counter.
 */
#include "engine/CommandTimer.h"

#include "common/SharedState.h"
#include "platform/PerfCounter.h"
#include "platform/ProcessPriority.h"
#include "platform/Services.h"

#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace ktrf {

namespace {

std::int32_t toInt32(std::uint64_t v) {
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        throw std::range_error("counter value does not fit 32 bits");
    }
    return static_cast<std::int32_t>(v);
}

} // namespace

void StartCommandTimer(std::int32_t IntervalMs) {
    const auto& s = platform::services();
    s.priority->raiseToHigh();
    const std::uint64_t f = s.counter->frequency();
    // Ticks per millisecond are truncated first: at 10 MHz, 100 ms gives 10,000 × 100 = 1,000,000
    // ticks. A negative interval throws.
    const std::int64_t ticks = static_cast<std::int64_t>(f / 1000U) * IntervalMs;
    if (ticks < 0 || ticks > std::numeric_limits<std::int32_t>::max()) {
        throw std::range_error("command interval does not fit 32 bits");
    }
    CommandTicks = static_cast<std::int32_t>(ticks);
    TickCorrection = 0;
    Per10ms = toInt32(f / 100U);
    Per333ms = toInt32(f / 3U);
    NowCount = s.counter->count();
    LastCount = static_cast<std::uint32_t>(NowCount);
}

bool CommandTimeUp() {
    NowCount = platform::services().counter->count();
    const auto now = static_cast<std::uint32_t>(NowCount);
    const std::uint32_t last = LastCount;
    if (now == last) {
        return false;
    }
    const std::int64_t elapsed = static_cast<std::uint32_t>(now - last); // wraps modulo 2^32
    std::int64_t t = std::int64_t{CommandTicks} - TickCorrection;
    const bool unanswered = CommState != 0 && CommState != 2;
    const bool write = TxFunc != 0x03 && TxFunc != 0x01;
    // A Rejected or Awaiting exchange after a write (any function but 03 or 01) stretches the wait
    // to Per333ms; reads keep the plain interval.
    if (unanswered && write && t < Per333ms) {
        t = Per333ms;
    }
    if (elapsed <= t) {
        return false;
    }
    const std::int64_t late = elapsed - CommandTicks;
    // Lateness carries into the next wait. With CommandTicks 1,000,000 and Per10ms 100,000, firing
    // at 1,030,000 makes the next threshold 970,000. A slip of more than 10 ms resets the
    // correction to 0.
    TickCorrection = std::llabs(late) > Per10ms ? 0 : static_cast<std::int32_t>(late);
    LastCount = now;
    return true;
}

std::uint64_t CommandEarliestDue() {
    const std::uint64_t lastFull = (NowCount & ~std::uint64_t{0xFFFFFFFF}) | LastCount;
    std::uint64_t base = lastFull;
    // A rebuilt count above NowCount was stored before the low 32 bits wrapped, so it belongs 2^32
    // earlier. Within the first 2^32 ticks that cannot be rebuilt, so NowCount + 1 is returned.
    if (lastFull > NowCount) {
        if (NowCount < (std::uint64_t{1} << 32)) {
            return NowCount + 1U;
        }
        base = lastFull - (std::uint64_t{1} << 32);
    }
    const std::int64_t t = std::int64_t{CommandTicks} - TickCorrection;
    // The +1 is needed because CommandTimeUp fires only when elapsed exceeds t. The 333 ms floor
    // is left out because it only lengthens the wait.
    return base + static_cast<std::uint64_t>(t > 0 ? t : 0) + 1U;
}

} // namespace ktrf

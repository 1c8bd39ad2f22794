#pragma once

#include <cstdint>

namespace ktrf {

// The command-interval gate on the performance counter, shared by every engine window.
inline std::int32_t CommandTicks = 0;
inline std::int32_t TickCorrection = 0;
inline std::int32_t Per10ms = 0;
inline std::int32_t Per333ms = 0;
inline std::uint32_t LastCount = 0;
inline std::uint64_t NowCount = 0;

// Arms the command interval and raises the process priority. Throws std::range_error when the
// interval does not fit the counter's 32 bits.
void StartCommandTimer(std::int32_t IntervalMs);

// True once per command interval; after a write whose reply was not accepted, the next
// request waits at least a third of a second.
bool CommandTimeUp();

// The earliest counter value at which CommandTimeUp can next return True (lower bound), so
// that a caller may sleep until then.
std::uint64_t CommandEarliestDue();

} // namespace ktrf

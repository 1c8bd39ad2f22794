#pragma once

// The samples the chart shows: five pens of a data-log file (a sixth row is never used).

#include <array>
#include <cstdint>

namespace ktrf {

inline constexpr std::int32_t kMaxSamples = 86402;
inline constexpr int kPens = 5;

using DataLogTable = std::array<std::array<std::int16_t, kMaxSamples>, 6>;

// DataLog[pen][sample].
inline DataLogTable DataLog{};
// Samples held in DataLog; 0 after every grid redraw, until the history plot restores it.
inline std::int32_t SampleCount = 0;
// Sample interval in ms of the last file read.
inline std::int16_t LogTT = 0;

} // namespace ktrf

#pragma once

#include <cstdint>

namespace ktrf::platform {

// The high-resolution performance counter that paces requests. Every back end counts at
// PerfCounter::kFrequency so that a command interval of up to 32767 ms fits 32 bits.
class PerfCounter {
public:
    static constexpr std::uint64_t kFrequency = 10'000'000;

    virtual ~PerfCounter() = default;
    virtual std::uint64_t frequency() const { return kFrequency; }
    virtual std::uint64_t count() const = 0;
};

// Monotonic clock of the machine, in 100 ns counts.
class SystemPerfCounter final : public PerfCounter {
public:
    std::uint64_t count() const override;
};

} // namespace ktrf::platform

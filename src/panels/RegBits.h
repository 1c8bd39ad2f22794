#pragma once

#include <cstdint>

namespace ktrf {

// Value with bit Bit (0 = least significant, 15 = sign bit) set or cleared; the other bits
// are kept. Works on the two's-complement pattern, so bit 15 behaves like any other.
constexpr std::int16_t SetRegBit(std::int16_t Value, std::uint8_t Bit, bool State) {
    const auto mask = static_cast<std::uint16_t>(1U << (Bit & 15U));
    auto bits = static_cast<std::uint16_t>(Value);
    bits = State ? static_cast<std::uint16_t>(bits | mask)
                 : static_cast<std::uint16_t>(bits & static_cast<std::uint16_t>(~mask));
    return static_cast<std::int16_t>(bits);
}

} // namespace ktrf

/*
 * Splits 16- and 32-bit signed values into big-endian bytes and joins them back, going through the
 * unsigned type of the same width so that shifts and masks act on the two's-complement bit
 * pattern.
 */
#pragma once

#include <array>
#include <cstdint>

namespace ktrf {

// Big-endian splits and joins of signed values, in two's complement.
constexpr std::array<std::uint8_t, 2> IntToBytes(std::int16_t V) {
    // The cast keeps the bits: -2 becomes 0xFFFE, so the bytes are FF then FE.
    const auto u = static_cast<std::uint16_t>(V);
    return {static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u & 0xFF)};
}

constexpr std::array<std::uint8_t, 4> LongToBytes(std::int32_t V) {
    const auto u = static_cast<std::uint32_t>(V);
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>((u >> 16) & 0xFF),
            static_cast<std::uint8_t>((u >> 8) & 0xFF), static_cast<std::uint8_t>(u & 0xFF)};
}

constexpr std::int32_t BytesToLong(std::uint8_t B0, std::uint8_t B1, std::uint8_t B2,
                                   std::uint8_t B3) {
    const std::uint32_t u = (std::uint32_t{B0} << 24) | (std::uint32_t{B1} << 16) |
                            (std::uint32_t{B2} << 8) | std::uint32_t{B3};
    return static_cast<std::int32_t>(u);
}

constexpr std::int16_t BytesToInt(std::uint8_t Hi, std::uint8_t Lo) {
    // Hi is promoted to int before the shift, so nothing is lost; FF, FE joins to 0xFFFE, which
    // the cast reads as -2.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((Hi << 8) | Lo));
}

} // namespace ktrf

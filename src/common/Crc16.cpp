/*
 * Computes the reflected CRC-16 over a byte buffer one bit at a time, and builds two frame helpers
 * on it: AppendCrc adds the checksum low byte first, and FrameIntact relies on the CRC of a frame
 * plus its own appended CRC coming out zero.
 */
#include "common/Crc16.h"

#include <algorithm>

namespace ktrf {

std::array<std::uint8_t, 2> CRC16(const std::uint8_t* Buf, std::int32_t N, std::uint8_t Lo,
                                  std::uint8_t Hi) {
    // Lo is the register's low byte, the end a reflected CRC shifts out first.
    auto reg = static_cast<std::uint16_t>((Hi << 8) | Lo);
    for (std::int32_t i = 0; i < N; ++i) {
        reg ^= Buf[i];
        for (int bit = 0; bit < 8; ++bit) {
            const bool out = (reg & 1U) != 0;
            reg = static_cast<std::uint16_t>(reg >> 1);
            if (out) {
                reg ^= 0xA001;
            }
        }
    }
    return {static_cast<std::uint8_t>(reg >> 8), static_cast<std::uint8_t>(reg & 0xFF)};
}

std::array<std::uint8_t, 2> CRC16(const QByteArray& Buf, std::int32_t N, std::uint8_t Lo,
                                  std::uint8_t Hi) {
    // An N past the buffer's end is cut to its size, so no read goes beyond the data.
    const auto n = std::min<std::int32_t>(N, static_cast<std::int32_t>(Buf.size()));
    return CRC16(reinterpret_cast<const std::uint8_t*>(Buf.constData()), n, Lo, Hi);
}

bool FrameIntact(const QByteArray& frame) {
    const auto crc = CRC16(frame, static_cast<std::int32_t>(frame.size()));
    return crc[0] == 0 && crc[1] == 0;
}

void AppendCrc(QByteArray& frame) {
    const auto crc = CRC16(frame, static_cast<std::int32_t>(frame.size()));
    // crc[1] is the low byte, so it goes first, the order FrameIntact checks for.
    frame.append(static_cast<char>(crc[1]));
    frame.append(static_cast<char>(crc[0]));
}

} // namespace ktrf

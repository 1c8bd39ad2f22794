#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

namespace ktrf {

// CRC-16/MODBUS (reflected polynomial 0xA001, no final XOR) over Buf[0..N-1], starting from
// the register Hi:Lo (callers pass FF, FF). The result is {high byte, low byte}; a frame
// carries the low byte first. N of 0 or less gives Hi, Lo back; N is clamped to the buffer.
std::array<std::uint8_t, 2> CRC16(const std::uint8_t* Buf, std::int32_t N, std::uint8_t Lo = 0xFF,
                                  std::uint8_t Hi = 0xFF);
std::array<std::uint8_t, 2> CRC16(const QByteArray& Buf, std::int32_t N, std::uint8_t Lo = 0xFF,
                                  std::uint8_t Hi = 0xFF);

// A frame whose last two bytes are its CRC, low byte first: the CRC over all of it is 0.
bool FrameIntact(const QByteArray& frame);

// Appends the CRC of everything in `frame`, low byte first.
void AppendCrc(QByteArray& frame);

} // namespace ktrf

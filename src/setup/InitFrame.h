#pragma once

// The broadcast frame that gives a module a new station number and line settings, and the
// order in which the one-click setup tries the line settings a module may be using. Pure: no
// port, no clock, no shared state.

#include <QByteArray>
#include <cstdint>

namespace ktrf {

inline constexpr int kInitRequestLength = 9;

// FF 7E station (baudCode x 16 + formatCode) 00 00 sum CRC-lo CRC-hi, where sum is the low
// byte of the sum of the first six bytes. Each argument goes out as the low byte of its value
// (codes as their low nibble); callers pass a station of 1..247, a BaudCode of 0..7 and a
// FormatCode of 0..3.
QByteArray InitRequest(int station, int baudCode, int formatCode);

// The BaudCode tried after `baudCode` once its four formats are done: 19200, 9600, 115200,
// 57600, 38400, 4800, 2400 and 1200 baud in turn. -1 after the last one (and for a code
// outside that order).
std::int16_t NextInitBaud(std::int16_t baudCode);

// The BaudCode a run starts with.
inline constexpr std::int16_t kFirstInitBaud = 4;
inline constexpr int kInitSettingCount = 32;

} // namespace ktrf

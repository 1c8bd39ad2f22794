/*
 * Builds the broadcast setting frame and steps through the baud codes a module may be using. Both
 * functions work only on their arguments.
 */
#include "setup/InitFrame.h"

#include "common/Crc16.h"

#include <array>
#include <utility>

namespace ktrf {

QByteArray InitRequest(int station, int baudCode, int formatCode) {
    QByteArray frame(kInitRequestLength, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0x7E);
    frame[2] = static_cast<char>(station & 0xFF);
    frame[3] = static_cast<char>(((baudCode & 0x0F) << 4) | (formatCode & 0x0F));
    // Worked example from the tests: station 5, BaudCode 3 and FormatCode 0 give FF 7E 05 30 00
    // 00, and FF+7E+05+30 = 0x1B2, so byte 6 is B2.
    unsigned sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += static_cast<std::uint8_t>(frame.at(i));
    }
    frame[6] = static_cast<char>(sum & 0xFF);
    // The CRC covers the seven bytes up to and including the sum; crc[1] is its low byte and goes
    // out first.
    const auto crc = CRC16(frame, 7);
    frame[7] = static_cast<char>(crc[1]);
    frame[8] = static_cast<char>(crc[0]);
    return frame;
}

std::int16_t NextInitBaud(std::int16_t baudCode) {
    static constexpr std::array<std::pair<std::int16_t, std::int16_t>, 8> kNext{{
        {4, 3}, // 19200 -> 9600
        {3, 7}, // 9600 -> 115200
        {7, 6}, // 115200 -> 57600
        {6, 5}, // 57600 -> 38400
        {5, 2}, // 38400 -> 4800
        {2, 1}, // 4800 -> 2400
        {1, 0}, // 2400 -> 1200
        {0, -1},
    }};
    // Eight codes from 4 onwards, four formats each, give the 32 line settings. A code not in the
    // table, such as 8, falls through to -1, as 0 does.
    for (const auto& [from, to] : kNext) {
        if (from == baudCode) {
            return to;
        }
    }
    return -1;
}

} // namespace ktrf

#pragma once

#include <QString>
#include <optional>

namespace ktrf::platform {

// A parsed settings string of the serial control: "baud,parity,databits,stopbits",
// for example "19200,n,8,1". Stop bits are kept as twice their count (1, 1.5, 2 -> 2, 3, 4).
struct LineSettings {
    int baud = 9600;
    char parity = 'n'; // n, o, e, m, s
    int dataBits = 8;
    int stopHalfBits = 2;

    bool operator==(const LineSettings&) const = default;
    // Bits one character takes on the wire, start and stop bits included.
    double bitsPerChar() const;
    QString toString() const;
};

// Parses a settings string as the serial control accepts it; nullopt for a malformed or
// unsupported one (no blanks, a known baud rate, parity letter, 4..8 data bits, 1, 1.5 or 2
// stop bits).
std::optional<LineSettings> parseLineSettings(const QString& text);

} // namespace ktrf::platform

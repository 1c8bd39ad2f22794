/*
 * Reads and writes the serial line's settings string "baud,parity,databits,stopbits".
 * parseLineSettings checks each of the four comma-separated fields in turn and gives up at the
 * first bad one. toString writes the fields back in the same order. bitsPerChar derives the time
 * one character takes on the wire.
 */
#include "platform/LineSettings.h"

#include <QStringList>
#include <array>

namespace ktrf::platform {

namespace {

constexpr std::array<int, 16> kBaudRates{110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                         19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};

// Only digits '0'..'9' pass, so blanks or signs reject the field. maxDigits caps the value (6
// digits, at most 999999), so v cannot overflow an int.
bool asciiNumber(const QString& s, int maxDigits, int& out) {
    if (s.isEmpty() || s.size() > maxDigits) {
        return false;
    }
    int v = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}

} // namespace

double LineSettings::bitsPerChar() const {
    // For example, 8 data bits, parity 'n' and one stop bit (stopHalfBits 2) give 1 + 8 + 0 + 1 =
    // 10 bits.
    return 1.0 + dataBits + (parity == 'n' ? 0 : 1) + stopHalfBits / 2.0;
}

QString LineSettings::toString() const {
    // Halving in integers gives 2 -> "1" and 4 -> "2". Only 3 needs the literal "1.5".
    QString stop = stopHalfBits == 3 ? QStringLiteral("1.5") : QString::number(stopHalfBits / 2);
    return QStringLiteral("%1,%2,%3,%4").arg(baud).arg(QLatin1Char(parity)).arg(dataBits).arg(stop);
}

std::optional<LineSettings> parseLineSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    LineSettings s;
    // Being a number is not enough: 9601 parses but is not in kBaudRates, so it is refused.
    if (!asciiNumber(parts[0], 6, s.baud) ||
        std::find(kBaudRates.begin(), kBaudRates.end(), s.baud) == kBaudRates.end()) {
        return std::nullopt;
    }
    if (parts[1].size() != 1) {
        return std::nullopt;
    }
    // The letter is lowered first, so "E" is stored as 'e', the same as "e".
    const char p = static_cast<char>(parts[1].at(0).toLower().unicode());
    if (p != 'n' && p != 'o' && p != 'e' && p != 'm' && p != 's') {
        return std::nullopt;
    }
    s.parity = p;
    if (!asciiNumber(parts[2], 1, s.dataBits) || s.dataBits < 4 || s.dataBits > 8) {
        return std::nullopt;
    }
    // Only these three exact texts pass, so "1.0" or " 1" is refused.
    if (parts[3] == QLatin1String("1")) {
        s.stopHalfBits = 2;
    } else if (parts[3] == QLatin1String("1.5")) {
        s.stopHalfBits = 3;
    } else if (parts[3] == QLatin1String("2")) {
        s.stopHalfBits = 4;
    } else {
        return std::nullopt;
    }
    return s;
}

} // namespace ktrf::platform

#include "panels/PanelNumber.h"

#include <charconv>
#include <cmath>
#include <string>

namespace ktrf {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::optional<double> ParsePanelNumber(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int digits = 0;
    int points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto* last = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), last, value, std::chars_format::fixed);
    if (ptr != last || (ec != std::errc{} && ec != std::errc::result_out_of_range)) {
        return std::nullopt;
    }
    if (ec == std::errc::result_out_of_range) {
        // Hundreds of digits: a whole part that is not all zeros is far too large for any
        // target; otherwise the number is a fraction too small to matter.
        const std::string_view whole = text.substr(0, text.find('.'));
        value = whole.find_first_not_of('0') == std::string_view::npos ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

std::optional<double> ParsePanelNumber(QStringView text) {
    // Anything beyond ASCII cannot be part of a number; a fullwidth digit is no digit here.
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0x7F) {
            return std::nullopt;
        }
        ascii.push_back(static_cast<char>(c.unicode()));
    }
    return ParsePanelNumber(std::string_view(ascii));
}

std::optional<std::int32_t> RoundToInt32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(rounded);
}

std::optional<std::int16_t> RoundToInt16(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

QString FormatPanelNumber(std::int16_t raw, int dot) {
    if (dot == 1) {
        return QString::number(raw);
    }
    // Fifteen significant digits, as the ordinary conversion of a double to text gives, but
    // never in exponent form: what a box shows must read back as the same value.
    const double quotient = static_cast<double>(raw) / dot;
    QString text = QString::number(quotient, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(quotient, 'f', 20);
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    return text;
}

std::optional<std::int16_t> PanelRegisterValue(QStringView text, int dot) {
    const auto number = ParsePanelNumber(text);
    if (!number) {
        return std::nullopt;
    }
    return RoundToInt16(*number * dot);
}

} // namespace ktrf

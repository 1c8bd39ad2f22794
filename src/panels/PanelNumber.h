#pragma once

// The one reading and writing of numbers in the parameter windows and the parameter file: a
// point is the decimal separator whatever the locale, and whole numbers are reached by
// rounding half to even. The input check and the collection share it, so the check accepts
// exactly the texts that can be stored.

#include <QString>
#include <cstdint>
#include <optional>

namespace ktrf {

// Blanks, an optional sign, digits with at most one point (".5" and "5." too); nothing else.
std::optional<double> ParsePanelNumber(QStringView text);
std::optional<double> ParsePanelNumber(std::string_view text);

// Rounds half to even; nothing when the result lies outside the target's range.
std::optional<std::int32_t> RoundToInt32(double value);
std::optional<std::int16_t> RoundToInt16(double value);

// The text a box shows for a register value divided by its display scale: a whole quotient
// without point ("25"), otherwise its decimal digits ("25.3", "-4.5").
QString FormatPanelNumber(std::int16_t raw, int dot);

// A typed text as the register value it stores: the number times the scale, rounded half to
// even to 16 bits; nothing for a text that is no number or lands outside -32768..32767.
std::optional<std::int16_t> PanelRegisterValue(QStringView text, int dot);

} // namespace ktrf

#pragma once

#include <QString>
#include <cstdint>

namespace ktrf {

// 1-based position of Sub in Text at or after Start, case-sensitive; 0 when not found, and
// also for an empty Sub or Text or a Start below 1.
std::int32_t InStrAt(const QString& Sub, const QString& Text, std::int32_t Start);

// Non-overlapping occurrences of Delim in Text; 0 for an empty or all-blank Text or an
// empty Delim.
std::int32_t CountOccur(const QString& Text, const QString& Delim);

// True when S is not empty and holds only the ASCII digits 0..9.
bool IsDigits(const QString& S);

// The text without blanks (spaces) at either end, as the windows trim their inputs.
QString TrimBlanks(const QString& S);

// Value of a text that passed IsDigits, saturated at `cap` so that a long run of digits
// never overflows.
std::int64_t DigitsValue(const QString& S, std::int64_t cap = 1'000'000'000);

} // namespace ktrf

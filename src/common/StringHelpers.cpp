/*
 * Text helpers that use 1-based, case-sensitive positions and plain ASCII rules. InStrAt and
 * CountOccur search a text. TrimBlanks, IsDigits and DigitsValue are the trim, check and convert
 * steps a caller runs on a typed number. None of them keeps state.
 */
#include "common/StringHelpers.h"

#include <algorithm>
#include <limits>

namespace ktrf {

std::int32_t InStrAt(const QString& Sub, const QString& Text, std::int32_t Start) {
    const auto subLen = static_cast<std::int32_t>(Sub.size());
    const auto textLen = static_cast<std::int32_t>(Text.size());
    if (subLen == 0 || textLen == 0 || Start < 1 || subLen > textLen) {
        return 0;
    }
    // The last position a match can start at; comparing with it cannot overflow.
    const std::int32_t lastStart = textLen - subLen + 1;
    // Positions are 1-based, hence mid(i - 1): Sub "b" in "abcb" from Start 3 tries position 3,
    // then 4, and returns 4.
    for (std::int32_t i = Start; i <= lastStart; ++i) {
        if (QStringView(Text).mid(i - 1, subLen) == Sub) {
            return i;
        }
    }
    return 0;
}

std::int32_t CountOccur(const QString& Text, const QString& Delim) {
    // An empty Text also counts as all blanks, so it returns 0 without searching.
    const bool allBlanks =
        std::all_of(Text.begin(), Text.end(), [](QChar c) { return c == QLatin1Char(' '); });
    if (allBlanks || Delim.isEmpty()) {
        return 0;
    }
    std::int32_t count = 0;
    qsizetype from = 0;
    while ((from = Text.indexOf(Delim, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        // Stepping past the whole match keeps the count non-overlapping: "aa" in "aaa" counts 1.
        from += Delim.size();
    }
    return count;
}

bool IsDigits(const QString& S) {
    if (S.isEmpty()) {
        return false;
    }
    for (QChar c : S) {
        // Only ASCII 0..9 pass, so a signed text such as "-1" or "+5" fails.
        if (c.unicode() < u'0' || c.unicode() > u'9') {
            return false;
        }
    }
    return true;
}

QString TrimBlanks(const QString& S) {
    qsizetype first = 0;
    qsizetype last = S.size();
    // Only the space character is trimmed; tabs and other whitespace stay.
    while (first < last && S.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && S.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return S.mid(first, last - first);
}

std::int64_t DigitsValue(const QString& S, std::int64_t cap) {
    std::int64_t v = 0;
    for (QChar c : S) {
        const int digit = c.unicode() - u'0';
        if (digit < 0 || digit > 9) {
            break; // callers pass digits only; anything else ends the number
        }
        // The next value would pass INT64_MAX: it is above any cap there is.
        if (v > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            return cap;
        }
        v = v * 10 + digit;
        // A value that reaches cap returns cap itself. With cap 256, "300" goes 3, 30, 300 and
        // returns 256, which a caller's > 255 check then rejects. An empty S returns 0.
        if (v >= cap) {
            return cap;
        }
    }
    return v;
}

} // namespace ktrf

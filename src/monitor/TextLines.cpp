#include "monitor/TextLines.h"

#include <algorithm>

namespace ktrf {

bool LineCursor::next(QByteArrayView& line) {
    if (done_ || rest_.isEmpty()) {
        done_ = true;
        return false;
    }
    const char* data = rest_.data();
    const qsizetype n = rest_.size();
    qsizetype i = 0;
    while (i < n && data[i] != '\r' && data[i] != '\n') {
        ++i;
    }
    line = rest_.first(i);
    if (i == n) {
        rest_ = {};
        return true;
    }
    qsizetype skip = 1;
    if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') {
        skip = 2;
    }
    rest_ = rest_.sliced(i + skip);
    return true;
}

QByteArrayView TrimmedBlanks(QByteArrayView text) {
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text[b] == ' ') {
        ++b;
    }
    while (e > b && text[e - 1] == ' ') {
        --e;
    }
    return text.sliced(b, e - b);
}

std::optional<std::int64_t> ReadWholeNumber(QByteArrayView text, std::int64_t low,
                                            std::int64_t high) {
    const QByteArrayView t = TrimmedBlanks(text);
    qsizetype i = 0;
    const qsizetype n = t.size();
    bool negative = false;
    if (i < n && (t[i] == '-' || t[i] == '+')) {
        negative = t[i] == '-';
        ++i;
    }
    // Saturating keeps a long run of digits out of range instead of overflowing.
    constexpr std::int64_t kCap = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    int digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        magnitude = std::min(kCap, magnitude * 10 + (t[i] - '0'));
        ++digits;
        ++i;
    }
    if (i < n && t[i] == '.') {
        ++i;
        const qsizetype fraction = i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            ++digits;
            ++i;
        }
        if (i > fraction) {
            // Above, below or exactly one half decides the rounding; exactly one half goes
            // to the even neighbour.
            const char first = t[fraction];
            bool restZero = true;
            for (qsizetype k = fraction + 1; k < i; ++k) {
                restZero = restZero && t[k] == '0';
            }
            if (first > '5' || (first == '5' && (!restZero || magnitude % 2 == 1))) {
                magnitude = std::min(kCap, magnitude + 1);
            }
        }
    }
    if (digits == 0 || i != n) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

} // namespace ktrf

// The string helpers over any text and any argument: each result against a plain oracle.

#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "common/StringHelpers.h"

using namespace ktrf;
using fuzz::Check;

namespace {

// Small alphabets make matches and digit runs likely.
QString Text(QByteArray bytes) {
    QString s;
    for (const char b : bytes) {
        const auto u = static_cast<std::uint8_t>(b);
        s += u < 0xF0 ? QChar(u"0123456789 ab[]"[u % 15]) : QChar(0x0660 + (u & 0x0F));
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const auto start = static_cast<std::int32_t>(in.u32());
    const auto cap = static_cast<std::int64_t>((std::uint64_t{in.u32()} << 32) | in.u32());
    const QString sub = Text(in.bytes(6));
    const QString text = Text(in.rest());

    // InStrAt: 1-based, 0 for nothing found and for an empty Sub or Text or a Start below 1.
    std::int32_t expected = 0;
    if (!sub.isEmpty() && !text.isEmpty() && start >= 1 && start - 1 <= text.size()) {
        expected = static_cast<std::int32_t>(text.indexOf(sub, start - 1) + 1);
    }
    Check(InStrAt(sub, text, start) == expected);

    // CountOccur: matches without overlap; none in an empty or all-blank text.
    std::int32_t occurrences = 0;
    if (!sub.isEmpty() && text.count(QLatin1Char(' ')) != text.size()) {
        for (qsizetype at = text.indexOf(sub); at >= 0; at = text.indexOf(sub, at + sub.size())) {
            ++occurrences;
        }
    }
    Check(CountOccur(text, sub) == occurrences);

    // TrimBlanks: only blanks go, only at the ends.
    const QString trimmed = TrimBlanks(text);
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    Check(trimmed == text.mid(first, last - first));

    // IsDigits and DigitsValue: saturating at cap, never wrapping.
    bool digits = !text.isEmpty();
    for (const QChar c : text) {
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    Check(IsDigits(text) == digits);
    if (digits) {
        __int128 v = 0;
        bool capped = false;
        for (const QChar c : text) {
            v = v * 10 + (c.unicode() - u'0');
            if (v >= cap) {
                capped = true;
                break;
            }
        }
        Check(DigitsValue(text, cap) == (capped ? cap : static_cast<std::int64_t>(v)));
    }
    return 0;
}

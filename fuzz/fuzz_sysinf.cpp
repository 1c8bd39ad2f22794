// The search settings file on arbitrary bytes. A reading of the lines made here, apart from
// the program's reader, says which settings the file gives: the key is the line up to its
// first "]", the value what follows that "]" and one more character, without blanks around
// it. Loading must end with exactly those settings, and what was loaded survives a save and a
// second load unchanged.

#include "FuzzHarness.h"
#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>

using namespace ktrf;
using fuzz::Check;

namespace {

// No settings line is longer; a longer one ends the reading.
constexpr std::size_t kMaxLine = 64 * 1024;
// Nothing past this is read: a line that does not end before it ends the reading.
constexpr std::size_t kMaxRead = std::size_t{1} << 20;

struct Settings {
    std::int16_t baud;
    std::int16_t format;
    std::uint8_t range;
    std::array<std::int32_t, 9> words;
    bool operator==(const Settings&) const = default;
};

Settings Current() {
    Settings s{BaudMask, FormatMask, SearchRange, {}};
    std::copy(LocalEnable.begin(), LocalEnable.begin() + 9, s.words.begin());
    return s;
}

// A whole decimal number with an optional sign, within [low, high].
std::optional<std::int64_t> Whole(std::string_view s, std::int64_t low, std::int64_t high) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    std::int64_t v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        v = std::min<std::int64_t>(v * 10 + (c - '0'), std::int64_t{1} << 40);
    }
    v = negative ? -v : v;
    return v < low || v > high ? std::nullopt : std::optional(v);
}

// The settings `s` becomes by the file's lines (CR LF, LF or a lone CR end a line; a last line
// without an end counts) up to "[End]" or the first line that stops the reading.
void Apply(std::string_view bytes, Settings& s) {
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        if (end >= kMaxRead) {
            return;
        }
        const std::string_view line = bytes.substr(pos, end - pos);
        pos = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
        if (line.size() > kMaxLine) {
            return;
        }
        if (line == "[End]") {
            return;
        }
        const std::size_t bracket = line.find(']');
        const std::size_t p = bracket == std::string_view::npos ? 0 : bracket + 1;
        if (p + 1 > line.size()) {
            return; // an empty line, or a "]" with nothing after it
        }
        const std::string_view key = line.substr(0, p);
        std::string_view value = line.substr(p + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        while (!value.empty() && value.back() == ' ') {
            value.remove_suffix(1);
        }
        if (key == "[Bps]" || key == "[DataFormat]") {
            const auto n = Whole(value, -32768, 32767);
            if (!n) {
                return;
            }
            (key == "[Bps]" ? s.baud : s.format) = static_cast<std::int16_t>(*n);
        } else if (key == "[Range]") {
            const auto n = Whole(value, 0, 255);
            if (!n) {
                return;
            }
            s.range = static_cast<std::uint8_t>(*n);
        } else if (key.size() == 14 && key.starts_with("[LocalEnable") && key[12] >= '0' &&
                   key[12] <= '7' && key[13] == ']') {
            const auto n = Whole(value, INT32_MIN, INT32_MAX);
            if (!n) {
                return;
            }
            s.words[static_cast<std::size_t>(key[12] - '0')] = static_cast<std::int32_t>(*n);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_sysinf";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static platform::sim::SimPlatform sim;

    {
        QFile f(SysInfPath());
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) ==
              static_cast<qint64>(size));
    }
    ResetSharedState();
    BaudMask = 111;
    FormatMask = 222;
    SearchRange = 33;
    LocalEnable.fill(4444);
    Settings expected = Current();
    Apply(std::string_view(reinterpret_cast<const char*>(data), size), expected);
    LoadSysInf();
    const Settings loaded = Current();
    Check(loaded == expected);

    SaveSysInf();
    ResetSharedState();
    LoadSysInf();
    Settings again = Current();
    again.words[8] = 4444;
    Check(again == loaded);
    return 0;
}

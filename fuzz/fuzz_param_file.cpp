// Open of a parameter file on arbitrary bytes, through the dialog as the windows call it. A
// reading of the lines made here, apart from the program's reader, says what the file holds:
// Open must succeed exactly when that reading does and then leave the images holding exactly
// what it applied, and a failed Open must leave them as they were. What was read, written and
// read again, is the same.
//
// Only the conversion of a number field to a number is shared with the program.

#include "FuzzHarness.h"
#include "common/SharedState.h"
#include "panels/PanelNumber.h"
#include "panels/ParamFile.h"
#include "platform/sim/SimPlatform.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace ktrf;
using fuzz::Check;

namespace {

// The reader keeps this much of a line; a longer line that carries a value fails the reading.
constexpr std::size_t kLineKeep = 4096;

struct Line {
    std::string_view text;
    bool last; // nothing follows its end
};

// Lines end at CR LF, CR or LF; a last line without an end counts.
std::vector<Line> SplitLines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.push_back({bytes.substr(pos), true});
            break;
        }
        lines.push_back({bytes.substr(pos, end - pos), false});
        pos = end + 1;
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') {
            ++pos;
        }
        lines.back().last = pos == bytes.size();
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view Part(std::string_view s, std::size_t from,
                      std::size_t count = std::string_view::npos) {
    return from >= s.size() ? std::string_view() : s.substr(from, count);
}

std::optional<std::int16_t> Number16(std::string_view s) {
    const auto v = ParsePanelNumber(s);
    return v ? RoundToInt16(*v) : std::nullopt;
}

// Older-layout coils: True or False in any case, or a number, not zero for on.
std::optional<bool> Switch(std::string_view s) {
    s = Trim(s);
    std::string lower(s);
    for (char& c : lower) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (lower == "true" || lower == "false") {
        return lower == "true";
    }
    const auto v = ParsePanelNumber(s);
    return v ? std::optional<bool>(*v != 0.0) : std::nullopt;
}

// Writes what the file says into `images`; false where the reading fails.
bool Expected(std::string_view bytes, ParamImages& images) {
    // No parameter file is that large; Open refuses it unread.
    if (static_cast<qint64>(bytes.size()) > kMaxParamFileBytes) {
        return false;
    }
    const std::vector<Line> lines = SplitLines(bytes);
    if (lines.empty()) {
        return false;
    }
    if (lines[0].text.starts_with("[V")) {
        // Current layout: "[Dnnnnn]:value" and "[Mnnnnn]:True"; the number field is the
        // characters 3 to 7, the value begins at the tenth; "[END]" closes the file.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::string_view s = lines[i].text;
            if (s == "[END]") {
                return true;
            }
            const bool reg = s.starts_with("[D");
            if (!reg && !s.starts_with("[M")) {
                continue;
            }
            if (s.size() > kLineKeep || s.size() < 9) {
                return false;
            }
            const auto number = ParsePanelNumber(Trim(s.substr(2, 5)));
            const auto n = number ? RoundToInt32(*number) : std::nullopt;
            if (!n || *n < 0 || *n > 65535) {
                return false;
            }
            const std::string_view value = Trim(s.substr(9));
            if (reg) {
                const auto v = Number16(value);
                if (!v) {
                    return false;
                }
                images.d[static_cast<std::size_t>(*n)] = *v;
            } else {
                images.m[static_cast<std::size_t>(*n)] = value == "True";
            }
        }
        return false;
    }
    // Older layout: a kind letter, four number characters, one separator, the value; the
    // file's last line and an empty line close it unapplied.
    for (const Line& line : lines) {
        const std::string_view s = line.text;
        if (s.empty() || line.last) {
            return true;
        }
        if (s.size() > kLineKeep || s.size() < 6) {
            return false;
        }
        const auto n = Number16(Part(s, 1, 4));
        if (!n || *n < 0) {
            return false;
        }
        if (s[0] == 'D') {
            const auto v = Number16(Part(s, 6));
            if (!v) {
                return false;
            }
            images.d[static_cast<std::size_t>(*n)] = *v;
        } else {
            const auto on = Switch(Part(s, 6));
            if (!on) {
                return false;
            }
            images.m[static_cast<std::size_t>(*n)] = *on;
        }
    }
    return false; // not reached: the last line closes the file
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_param_file";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static platform::sim::SimPlatform sim;
    static const QString path = sim.programDir.path() + QStringLiteral("/in.ini");
    // The images start from a pattern and keep what each run leaves, so that a value that is
    // not stored or a store where none belongs shows.
    static const bool patterned = [] {
        for (std::size_t i = 0; i < DReg.size(); ++i) {
            DReg[i] = static_cast<std::int16_t>(i * 7919);
            MReg[i] = (i % 3) == 1;
        }
        return true;
    }();
    (void)patterned;

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    {
        QFile f(path);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(f.write(data ? reinterpret_cast<const char*>(data) : "", static_cast<qint64>(size)) ==
              static_cast<qint64>(size));
    }
    static const auto before = std::make_unique<ParamImages>();
    before->d = DReg;
    before->m = MReg;
    static const auto expected = std::make_unique<ParamImages>();
    *expected = *before;
    const bool readable = Expected(bytes, *expected);

    sim.fileDialogs.answers = {path};
    const bool opened = LoadParamFile();
    Check(opened == readable);
    // A failed Open changes nothing; a good one exactly what the lines say.
    Check(DReg == (opened ? expected->d : before->d));
    Check(MReg == (opened ? expected->m : before->m));
    if (!opened) {
        return 0;
    }

    const QByteArray written = WriteParamText(*expected, 0, 99, 0, 79);
    QBuffer again;
    again.setData(written);
    again.open(QIODevice::ReadOnly);
    static const auto reread = std::make_unique<ParamImages>();
    Check(ReadParamText(again, *reread));
    for (std::size_t i = 0; i <= 99; ++i) {
        Check(reread->d[i] == expected->d[i]);
    }
    for (std::size_t i = 0; i <= 79; ++i) {
        Check(reread->m[i] == expected->m[i]);
    }
    return 0;
}

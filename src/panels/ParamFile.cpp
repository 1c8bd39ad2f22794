#include "panels/ParamFile.h"

#include "common/SharedState.h"
#include "panels/PanelNumber.h"
#include "platform/FileWrite.h"
#include "platform/PlainFile.h"
#include "platform/Services.h"

#include <QFile>
#include <QIODevice>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace ktrf {

namespace {

// Far longer than any line of a parameter file; what lies beyond is not kept.
constexpr std::size_t kLineKeep = 4096;
constexpr qint64 kChunk = 64 * 1024;
// The reader's own bound, for what no size check stands before: a device that never ends, a
// file that grows while it is read. Reading fails at this size.
constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

// Splits a device into lines at CR LF, CR or LF, and tells whether a line was the last one.
class LineReader {
public:
    explicit LineReader(QIODevice& in) : in_(in) {}

    // The next line without its end; false at the end of the data or on a read error.
    bool Next(std::string& line, bool& overlong) {
        line.clear();
        overlong = false;
        if (!Available()) {
            return false;
        }
        for (;;) {
            const char* begin = buf_.data() + pos_;
            const char* end = buf_.data() + buf_.size();
            const char* stop = begin;
            while (stop != end && *stop != '\r' && *stop != '\n') {
                ++stop;
            }
            Keep(begin, stop, line, overlong);
            pos_ = buf_.size() - static_cast<std::size_t>(end - stop);
            if (stop != end) {
                const char terminator = *stop;
                ++pos_;
                if (terminator == '\r' && Available() && buf_[pos_] == '\n') {
                    ++pos_;
                }
                return true;
            }
            if (!Available()) {
                return !failed_;
            }
        }
    }

    // No data after the last line taken.
    bool AtEnd() { return !Available(); }
    bool Failed() const { return failed_; }

private:
    void Keep(const char* begin, const char* end, std::string& line, bool& overlong) {
        const auto room = kLineKeep - std::min(kLineKeep, line.size());
        const auto size = static_cast<std::size_t>(end - begin);
        line.append(begin, std::min(room, size));
        overlong = overlong || size > room;
    }

    // Data is waiting at pos_ (reading more when the buffer is used up).
    bool Available() {
        if (pos_ < buf_.size()) {
            return true;
        }
        if (eof_) {
            return false;
        }
        if (total_ >= kMaxFileBytes) {
            failed_ = true;
            eof_ = true;
            buf_.clear();
            pos_ = 0;
            return false;
        }
        const qint64 waiting = in_.bytesAvailable();
        const qint64 want =
            std::min(waiting > 0 ? std::min(kChunk, waiting) : kChunk, kMaxFileBytes - total_);
        buf_.resize(static_cast<std::size_t>(want));
        const qint64 got = in_.read(buf_.data(), want);
        pos_ = 0;
        if (got <= 0) {
            failed_ = got < 0;
            eof_ = true;
            buf_.clear();
            return false;
        }
        buf_.resize(static_cast<std::size_t>(got));
        total_ += got;
        return true;
    }

    QIODevice& in_;
    std::string buf_;
    std::size_t pos_ = 0;
    qint64 total_ = 0;
    bool eof_ = false;
    bool failed_ = false;
};

std::optional<int> Index(std::string_view text) {
    const auto number = ParsePanelNumber(text);
    if (!number) {
        return std::nullopt;
    }
    const auto n = RoundToInt32(*number);
    if (!n || *n < 0 || *n > 65535) {
        return std::nullopt;
    }
    return *n;
}

std::optional<std::int16_t> Value16(std::string_view text) {
    const auto number = ParsePanelNumber(text);
    return number ? RoundToInt16(*number) : std::nullopt;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// An older-layout coil value: "True"/"False" in any case, or a whole number (non-zero on).
std::optional<bool> OlderCoil(std::string_view text) {
    text = Trimmed(text);
    if (EqualsNoCase(text, "true")) {
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        return false;
    }
    const auto number = ParsePanelNumber(text);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0.0;
}

bool ReadCurrent(LineReader& lines, ParamImages& images) {
    std::string line;
    bool overlong = false;
    while (lines.Next(line, overlong)) {
        if (!overlong && line == "[END]") {
            return true;
        }
        const std::string_view view(line);
        const bool reg = view.starts_with("[D");
        if (!reg && !view.starts_with("[M")) {
            continue;
        }
        if (overlong || view.size() < 9) {
            return false;
        }
        const auto n = Index(Trimmed(view.substr(2, 5)));
        if (!n) {
            return false;
        }
        const std::string_view value = Trimmed(view.substr(9));
        if (reg) {
            const auto v = Value16(value);
            if (!v) {
                return false;
            }
            images.d[static_cast<std::size_t>(*n)] = *v;
        } else {
            images.m[static_cast<std::size_t>(*n)] = value == "True";
        }
    }
    // The end of the file before "[END]".
    return false;
}

bool ReadOlder(LineReader& lines, std::string line, bool overlong, ParamImages& images) {
    for (;;) {
        // The older layout closes with a line that carries no value.
        if (line.empty() || lines.AtEnd()) {
            return !lines.Failed();
        }
        if (overlong || line.size() < 6) {
            return false;
        }
        const std::string_view view(line);
        const auto number = ParsePanelNumber(view.substr(1, 4));
        const auto n = number ? RoundToInt16(*number) : std::nullopt;
        if (!n || *n < 0) {
            return false;
        }
        const std::string_view value = view.substr(6);
        if (view.front() == 'D') {
            const auto v = Value16(value);
            if (!v) {
                return false;
            }
            images.d[static_cast<std::size_t>(*n)] = *v;
        } else {
            const auto on = OlderCoil(value);
            if (!on) {
                return false;
            }
            images.m[static_cast<std::size_t>(*n)] = *on;
        }
        if (!lines.Next(line, overlong)) {
            return false;
        }
    }
}

} // namespace

QString GetRegNo(const QString& Prefix, const QString& Line) {
    if (!Line.contains(Prefix)) {
        return {};
    }
    return Line.mid(2, 5).trimmed();
}

std::optional<QString> GetRegValue(const QString& Prefix, const QString& Line) {
    if (!Line.contains(Prefix)) {
        return QString();
    }
    if (Line.size() < 9) {
        return std::nullopt;
    }
    return Line.mid(9).trimmed();
}

QByteArray WriteParamText(const ParamImages& images, int dStart, int dEnd, int mStart, int mEnd) {
    // The images hold registers 0..65535 only.
    dStart = std::max(dStart, 0);
    mStart = std::max(mStart, 0);
    dEnd = std::min(dEnd, 65535);
    mEnd = std::min(mEnd, 65535);
    QByteArray text;
    text.reserve(16 * (std::max(0, dEnd - dStart + 1) + std::max(0, mEnd - mStart + 1)) + 16);
    text += "[V]:2.0\r\n";
    char line[32];
    for (int i = dStart; i <= dEnd; ++i) {
        const int size = std::snprintf(line, sizeof line, "[D%05d]:%d\r\n", i,
                                       images.d[static_cast<std::size_t>(i)]);
        text.append(line, size);
    }
    for (int j = mStart; j <= mEnd; ++j) {
        const int size = std::snprintf(line, sizeof line, "[M%05d]:%s\r\n", j,
                                       images.m[static_cast<std::size_t>(j)] ? "True" : "False");
        text.append(line, size);
    }
    text += "[END]\r\n";
    return text;
}

bool ReadParamText(QIODevice& in, ParamImages& images) {
    LineReader lines(in);
    std::string first;
    bool overlong = false;
    if (!lines.Next(first, overlong)) {
        return false; // empty, or unreadable
    }
    if (std::string_view(first).starts_with("[V")) {
        return ReadCurrent(lines, images);
    }
    return ReadOlder(lines, std::move(first), overlong, images);
}

bool SaveParamFile() {
    const QString name =
        platform::AskFileName(true, QString::fromLatin1(kParamFileFilter), QStringLiteral("ini"));
    if (name.isEmpty()) {
        return true;
    }
    auto images = std::make_unique<ParamImages>();
    images->d = DReg;
    images->m = MReg;
    const QByteArray text = WriteParamText(*images, DRegStart, DRegEnd, MRegStart, MRegEnd);
    return platform::WriteWholeFile(name, text);
}

bool LoadParamFile() {
    const QString name =
        platform::AskFileName(false, QString::fromLatin1(kParamFileFilter), QStringLiteral("ini"));
    if (name.isEmpty()) {
        return true;
    }
    QFile file;
    // The size of the file opened, not of whatever has the name by now.
    if (!platform::OpenPlainFile(file, name, QIODevice::ReadOnly) ||
        file.size() > kMaxParamFileBytes) {
        return false;
    }
    // Read into a copy and taken over only when the whole file was read, so that a Download
    // after a failed Open never sends half a file.
    auto images = std::make_unique<ParamImages>();
    images->d = DReg;
    images->m = MReg;
    if (!ReadParamText(file, *images)) {
        return false;
    }
    DReg = images->d;
    MReg = images->m;
    return true;
}

} // namespace ktrf

#include "search/SearchFiles.h"

#include "common/SharedState.h"
#include "common/StringHelpers.h"
#include "platform/FileWrite.h"
#include "platform/PlainFile.h"
#include "platform/ProgramDir.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace ktrf {

namespace {

// A decimal integer with an optional sign, within [low, high]; nullopt otherwise. Blanks
// around it are trimmed by the caller.
std::optional<std::int64_t> WholeNumber(const QString& text, std::int64_t low, std::int64_t high) {
    QString digits = text;
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits.remove(0, 1);
    }
    if (!IsDigits(digits)) {
        return std::nullopt;
    }
    // Saturating keeps a long run of digits out of range instead of overflowing.
    const std::int64_t magnitude = DigitsValue(digits, std::int64_t{1} << 40);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The lines of a file read as a stream, split at CR LF, LF or a lone CR; a last line without
// a line end counts. Only a chunk and the line being read are held, whatever the file's
// size, and nothing past its first kMaxRead bytes is read.
class LineReader {
public:
    // No settings line is anywhere near this long; a longer one ends the reading.
    static constexpr qsizetype kMaxLine = 64 * 1024;
    static constexpr qint64 kMaxRead = kSysInfReadLimit;

    explicit LineReader(QIODevice& in) : in_(in) {}

    // False at the end of the file and at a line longer than kMaxLine.
    bool next(QByteArray& line) {
        for (;;) {
            if (afterCr_ && pos_ < buf_.size()) {
                // The LF of a CR LF that a chunk boundary split.
                if (buf_.at(pos_) == '\n') {
                    ++pos_;
                }
                afterCr_ = false;
            }
            qsizetype end = pos_;
            while (end < buf_.size() && buf_.at(end) != '\r' && buf_.at(end) != '\n') {
                ++end;
            }
            // The limit holds wherever the chunks happen to end.
            if (end - pos_ > kMaxLine) {
                return false;
            }
            if (end < buf_.size()) {
                line = buf_.mid(pos_, end - pos_);
                afterCr_ = buf_.at(end) == '\r';
                pos_ = end + 1;
                return true;
            }
            buf_.remove(0, pos_);
            pos_ = 0;
            if (readSoFar_ >= kMaxRead) {
                return false;
            }
            const QByteArray more = in_.read(std::min(kChunk, kMaxRead - readSoFar_));
            readSoFar_ += more.size();
            if (more.isEmpty()) {
                if (buf_.isEmpty()) {
                    return false;
                }
                line = buf_;
                buf_.clear();
                return true;
            }
            buf_ += more;
        }
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;
    QIODevice& in_;
    QByteArray buf_;
    qsizetype pos_ = 0;
    qint64 readSoFar_ = 0;
    bool afterCr_ = false;
};

} // namespace

QString SysInfPath() {
    return platform::services().programDir->path() + QStringLiteral("/SysInf.dat");
}

QByteArray SysInfText() {
    QByteArray text;
    const auto line = [&text](const QString& s) {
        text += s.toLatin1();
        text += "\r\n";
    };
    line(QStringLiteral("[COM]:") + ComSaved);
    line(QStringLiteral("[Bps]:") + QString::number(BaudMask));
    line(QStringLiteral("[DataFormat]:") + QString::number(FormatMask));
    line(QStringLiteral("[Range]:") + QString::number(SearchRange));
    for (int k = 0; k <= 7; ++k) {
        line(QStringLiteral("[LocalEnable%1]:%2").arg(k).arg(LocalEnable[k]));
    }
    line(QStringLiteral("[End]"));
    return text;
}

void SaveSysInf() {
    // Nothing is reported: a failed save leaves the previous file as it was.
    (void)platform::WriteWholeFile(SysInfPath(), SysInfText());
}

bool LoadSysInf() {
    QFile file;
    if (!platform::OpenPlainFile(file, SysInfPath(), QIODevice::ReadOnly)) {
        return false;
    }
    LineReader lines(file);
    QByteArray bytes;
    while (lines.next(bytes)) {
        const QString line = QString::fromLatin1(bytes);
        if (line == QStringLiteral("[End]")) {
            return true;
        }
        const qsizetype p = line.indexOf(u']') + 1; // 1-based, 0 when there is none
        // The "]" and one character after it must be there to take a value from.
        if (p + 1 > line.size()) {
            return false;
        }
        const QString key = line.left(p);
        const QString value = TrimBlanks(line.mid(p + 1));

        if (key == QStringLiteral("[Bps]") || key == QStringLiteral("[DataFormat]")) {
            const auto n = WholeNumber(value, std::numeric_limits<std::int16_t>::min(),
                                       std::numeric_limits<std::int16_t>::max());
            if (!n) {
                return false;
            }
            (key == QStringLiteral("[Bps]") ? BaudMask : FormatMask) =
                static_cast<std::int16_t>(*n);
        } else if (key == QStringLiteral("[Range]")) {
            const auto n = WholeNumber(value, 0, 255);
            if (!n) {
                return false;
            }
            SearchRange = static_cast<std::uint8_t>(*n);
        } else if (key.size() == 14 && key.startsWith(QStringLiteral("[LocalEnable")) &&
                   key.at(12) >= u'0' && key.at(12) <= u'7' && key.at(13) == u']') {
            const auto n = WholeNumber(value, std::numeric_limits<std::int32_t>::min(),
                                       std::numeric_limits<std::int32_t>::max());
            if (!n) {
                return false;
            }
            LocalEnable[static_cast<std::size_t>(key.at(12).unicode() - u'0')] =
                static_cast<std::int32_t>(*n);
        }
        // Any other key, "[COM]" and a line without "]" included, carries nothing we keep.
    }
    // The file ended before "[End]" (or held a line no settings file has): what was read
    // stays.
    return false;
}

} // namespace ktrf

#include "search/SearchFiles.h"

#include "common/SharedState.h"
#include "common/StringHelpers.h"
#include "platform/ProgramDir.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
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

// The file's lines, split at CR LF, LF or a lone CR; a last line without a line end counts.
QList<QString> SplitLines(const QByteArray& bytes) {
    QList<QString> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            lines << QString::fromLatin1(bytes.mid(start, i - start));
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') {
                ++i;
            }
            ++i;
            start = i;
            continue;
        }
        ++i;
    }
    if (start < bytes.size()) {
        lines << QString::fromLatin1(bytes.mid(start));
    }
    return lines;
}

} // namespace

QString SysInfPath() {
    return platform::services().programDir->path() + QStringLiteral("/SysInf.dat");
}

void SaveSysInf() {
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

    QSaveFile file(SysInfPath());
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    // The buffer is flushed and checked here: a write that fails only when the buffer goes
    // out at commit time would otherwise still replace the old file with a cut-off one.
    if (file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        return;
    }
    (void)file.commit();
}

bool LoadSysInf() {
    QFile file(SysInfPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QList<QString> lines = SplitLines(file.readAll());
    file.close();

    for (const QString& line : lines) {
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
    // The file ended before "[End]": what was read stays.
    return false;
}

} // namespace ktrf

/*
 * Reads and writes the data-log text file: four header lines, then five values per sample, one per
 * line, with the pens of each sample in a row. ReadDataLog parses bytes into a DataLogRead without
 * touching the shared table. OpenDataLog asks for a name, reads the file and copies into DataLog,
 * SampleCount and LogTT only when the whole parse succeeded. SaveDataLog writes DataLogText of the
 * current table. A cancelled file dialog counts as success in both.
 */
#include "monitor/DataLogFile.h"

#include "monitor/MonitorFileIo.h"
#include "monitor/TextLines.h"
#include "platform/FileWrite.h"
#include "platform/Services.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace ktrf {

namespace {

// The whole number after the first "]:" of a header line.
std::optional<std::int64_t> HeaderValue(QByteArrayView line, std::int64_t low, std::int64_t high) {
    // For example "[Number]:120" gives 120; the range check is left to ReadWholeNumber.
    const qsizetype p = line.indexOf("]:");
    if (p < 0) {
        return std::nullopt;
    }
    return ReadWholeNumber(line.sliced(p + 2), low, high);
}

// A value line. Plain digits with an optional minus sign, as this program writes them, are
// taken on the spot; anything else goes through the general reading.
std::optional<std::int16_t> SampleValue(QByteArrayView line) {
    std::int32_t v = 0;
    const char* end = line.data() + line.size();
    const auto [ptr, ec] = std::from_chars(line.data(), end, v);
    // The fast path needs the whole line consumed: "-12" gives -12 here, while " 5" or an empty
    // line fall through to ReadWholeNumber.
    if (ec == std::errc() && ptr == end && !line.isEmpty() && line.front() != '+') {
        // A line such as "70000" parses as an int32 but is rejected here, not retried through the
        // general reading.
        if (v < std::numeric_limits<std::int16_t>::min() ||
            v > std::numeric_limits<std::int16_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int16_t>(v);
    }
    const auto n = ReadWholeNumber(line, std::numeric_limits<std::int16_t>::min(),
                                   std::numeric_limits<std::int16_t>::max());
    if (!n) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*n);
}

void ShowOpenFailure() {
    platform::ShowMessage(QStringLiteral("  无法打开文件!   "), QStringLiteral("错误提示"), true);
}

} // namespace

DataLogRead ReadDataLog(QByteArrayView bytes) {
    DataLogRead out;
    LineCursor lines(bytes);
    QByteArrayView line;
    // The first two lines (project and version) are skipped unchecked; the third must be the
    // sample count.
    if (!lines.next(line) || !lines.next(line) || !lines.next(line)) {
        return out;
    }
    // Capping the count at kMaxSamples keeps OpenDataLog's copy inside DataLog.
    const auto count = HeaderValue(line, 0, kMaxSamples);
    if (!count || !lines.next(line)) {
        return out;
    }
    const auto interval = HeaderValue(line, std::numeric_limits<std::int16_t>::min(),
                                      std::numeric_limits<std::int16_t>::max());
    if (!interval) {
        return out;
    }
    // For example a count of 3 needs 15 value lines; anything after them, such as "[End]", is
    // never read.
    const auto values = static_cast<std::size_t>(*count) * kPens;
    std::vector<std::int16_t> read;
    read.reserve(values);
    while (read.size() < values) {
        if (!lines.next(line)) {
            return out;
        }
        const auto v = SampleValue(line);
        if (!v) {
            return out;
        }
        read.push_back(*v);
    }
    out.ok = true;
    out.count = static_cast<std::int32_t>(*count);
    out.logTT = static_cast<std::int16_t>(*interval);
    out.values = std::move(read);
    return out;
}

QByteArray DataLogText(std::int32_t count, std::int16_t logTT, const DataLogTable& table) {
    // The clamp keeps the loop inside the table's sample columns.
    count = std::clamp<std::int32_t>(count, 0, kMaxSamples);
    QByteArray text;
    text.reserve(64 + static_cast<qsizetype>(count) * kPens * 8);
    text += "[project]:Vendaro Data\r\n[version]:1.0.0\r\n";
    text += "[Number]:" + QByteArray::number(count) + "\r\n";
    text += "[T-T]:" + QByteArray::number(logTT) + "\r\n";
    // Sixteen characters hold any int16 text, the longest being "-32768".
    char buf[16];
    for (std::int32_t i = 0; i < count; ++i) {
        for (int p = 0; p < kPens; ++p) {
            const auto r = std::to_chars(
                buf, buf + sizeof buf,
                static_cast<int>(table[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]));
            text.append(buf, r.ptr - buf);
            text += "\r\n";
        }
    }
    text += "[End]\r\n";
    return text;
}

bool OpenDataLog() {
    const QString name = platform::AskFileName(false, kDataLogFilter, QStringLiteral("dat"));
    if (name.isEmpty()) {
        // A cancelled dialog leaves the chart data as it was.
        return true;
    }
    const auto bytes = ReadSmallFile(name, kMaxDataLogBytes);
    // An unreadable or oversized file and a bad parse give the same message.
    const DataLogRead read = bytes ? ReadDataLog(*bytes) : DataLogRead{};
    if (!read.ok) {
        ShowOpenFailure();
        return false;
    }
    // Value i*5+p of the file is pen p of sample i.
    for (std::int32_t i = 0; i < read.count; ++i) {
        for (int p = 0; p < kPens; ++p) {
            DataLog[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] =
                read.values[static_cast<std::size_t>(i) * kPens + static_cast<std::size_t>(p)];
        }
    }
    SampleCount = read.count;
    LogTT = read.logTT;
    return true;
}

bool SaveDataLog() {
    const QString name = platform::AskFileName(true, kDataLogFilter, QStringLiteral("dat"));
    if (name.isEmpty()) {
        return true;
    }
    if (platform::WriteWholeFile(name, DataLogText(SampleCount, LogTT, DataLog))) {
        return true;
    }
    platform::ShowMessage(QStringLiteral("保存失败！    "), QStringLiteral("错误提示"), true);
    return false;
}

} // namespace ktrf

#pragma once

// The data-log file (".dat"): "[project]:Vendaro Data", "[version]:1.0.0", "[Number]:" and
// the record count N, "[T-T]:" and the sample interval in ms, then the five values of each
// record on lines of their own, record after record, and "[End]"; lines end in CR LF.

#include "monitor/ChartData.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

namespace ktrf {

struct DataLogRead {
    bool ok = false;
    std::int32_t count = 0;
    std::int16_t logTT = 0;
    // count × kPens values, record after record.
    std::vector<std::int16_t> values;
};

// Lines 1 and 2 are not examined; the count and the interval are the text after the first
// "]:" of lines 3 and 4; then 5 × count values, each a trimmed signed 16-bit number (a
// fraction rounds half to even). A count outside 0..kMaxSamples fails before any value is
// read; anything after the values is not read.
DataLogRead ReadDataLog(QByteArrayView bytes);

// The file text of the first `count` records of `table`.
QByteArray DataLogText(std::int32_t count, std::int16_t logTT, const DataLogTable& table);

inline const QString kDataLogFilter = QStringLiteral("数据文件(*.dat) |*.dat");

// Open refuses a larger file before reading any of it. The longest log, kMaxSamples records of
// five values each at "-32768", is 3,456,158 bytes: this is more than twice that, so that a
// file picked by mistake, however large, fails at once.
inline constexpr qint64 kMaxDataLogBytes = qint64{8} << 20;

// The open dialog and the reading. A cancelled dialog changes nothing and gives true. A file
// read whole replaces DataLog, SampleCount and LogTT; any failure, a file larger than
// kMaxDataLogBytes among them, leaves them as they were, shows "  无法打开文件!   " and gives
// false.
bool OpenDataLog();

// The save dialog and the writing of SampleCount records, LogTT and DataLog. A cancelled
// dialog gives true; a failed write shows "保存失败！    " and gives false.
bool SaveDataLog();

} // namespace ktrf

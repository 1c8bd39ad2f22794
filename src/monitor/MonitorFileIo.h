#pragma once

// Whole-file reading for the monitor's list and data-log files.

#include <QByteArray>
#include <QString>
#include <optional>

namespace ktrf {

// Every reader of these files stops long before this: what lies beyond is never examined, so
// a huge file costs no more than this much memory.
inline constexpr qint64 kMonitorFileReadLimit = qint64{64} << 20;

// The file's first bytes, at most kMonitorFileReadLimit; nullopt when it cannot be opened or
// read.
std::optional<QByteArray> ReadFileStart(const QString& fileName);

} // namespace ktrf

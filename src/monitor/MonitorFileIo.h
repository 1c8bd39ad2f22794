#pragma once

// Whole-file reading and writing for the monitor's list and data-log files.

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

// Replaces the file with `bytes` as a whole: the old file stays as it was unless the new one
// was written completely.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

} // namespace ktrf

#pragma once

// Whole-file reading for the monitor's files (its lists, data logs and SysInf.dat).

#include <QByteArray>
#include <QString>
#include <optional>

namespace ktrf {

// Every reader of these files stops long before this: what lies beyond is never examined, so
// a huge file costs no more than this much memory.
inline constexpr qint64 kMonitorFileReadLimit = qint64{64} << 20;

// The file's first bytes, at most kMonitorFileReadLimit; nullopt when it cannot be opened or
// read, or is no plain file.
std::optional<QByteArray> ReadFileStart(const QString& fileName);

// The whole file when it is a plain file of at most maxBytes; nullopt when it is larger, which
// is told before any of it is read, or when it cannot be opened or read, or is no plain file.
std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes);

// True only when nothing at all is at fileName: a file that exists but cannot be opened or
// read, a folder, or a link leading nowhere is something.
bool NothingAt(const QString& fileName);

} // namespace ktrf

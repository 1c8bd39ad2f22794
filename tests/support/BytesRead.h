#pragma once

// How much this process has read, as the system counts it: a reader that should read nothing,
// or little, of a huge file shows what it did.

#include <QByteArray>
#include <QFile>
#include <optional>

namespace ktrf::testsupport {

// The bytes read by this process so far, from all its files; nullopt where the system does not
// say.
inline std::optional<qint64> BytesReadSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar: ")) {
            return line.mid(7).toLongLong();
        }
    }
    return std::nullopt;
}

} // namespace ktrf::testsupport

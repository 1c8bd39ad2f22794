#include "monitor/MonitorFileIo.h"

#include <QFile>
#include <QSaveFile>

namespace ktrf {

std::optional<QByteArray> ReadFileStart(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMonitorFileReadLimit);
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // Flushed and checked here: a write that fails only when the buffer goes out at commit
    // time would otherwise still replace the old file with a cut-off one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace ktrf

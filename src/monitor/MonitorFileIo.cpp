#include "monitor/MonitorFileIo.h"

#include <QFile>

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

} // namespace ktrf

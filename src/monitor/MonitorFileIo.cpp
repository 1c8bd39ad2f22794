#include "monitor/MonitorFileIo.h"

#include "platform/PlainFile.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>

namespace ktrf {

std::optional<QByteArray> ReadFileStart(const QString& fileName) {
    QFile file;
    if (!platform::OpenPlainFile(file, fileName, QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray bytes = file.read(kMonitorFileReadLimit);
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return bytes;
}

bool NothingAt(const QString& fileName) {
    struct stat info {};
    return ::lstat(QFile::encodeName(fileName).constData(), &info) != 0 && errno == ENOENT;
}

} // namespace ktrf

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

std::optional<QByteArray> ReadSmallFile(const QString& fileName, qint64 maxBytes) {
    QFile file;
    // The size of the file opened, not of whatever has the name by now.
    if (!platform::OpenPlainFile(file, fileName, QIODevice::ReadOnly) || file.size() > maxBytes) {
        return std::nullopt;
    }
    // One byte more than allowed tells a file that grew meanwhile.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) {
        return std::nullopt;
    }
    return bytes;
}

bool NothingAt(const QString& fileName) {
    struct stat info {};
    return ::lstat(QFile::encodeName(fileName).constData(), &info) != 0 && errno == ENOENT;
}

} // namespace ktrf

#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktrf::platform {

namespace {

bool PlainAt(const QByteArray& nativeName) {
    struct stat info {};
    return ::stat(nativeName.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool OpenPlainFile(QFile& file, const QString& fileName, QIODevice::OpenMode mode) {
    const QByteArray native = QFile::encodeName(fileName);
    // Looked at by name first, so that a device is never opened: opening one can act on it (a
    // serial line's control lines change, a tape rewinds).
    if (!PlainAt(native)) {
        return false;
    }
    int access = O_RDONLY;
    if (mode.testFlag(QIODevice::ReadWrite)) {
        access = O_RDWR;
    } else if (mode.testFlag(QIODevice::WriteOnly)) {
        access = O_WRONLY;
    }
    // Non-blocking for the open alone: a FIFO put there since the look opens at once, or
    // refuses to, instead of waiting for its other end.
    const int fd = ::open(native.constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool NoSpecialFileAt(const QString& fileName) {
    struct stat info {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) != 0 || S_ISREG(info.st_mode);
}

} // namespace ktrf::platform

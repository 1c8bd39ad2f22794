#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktrf::platform {

namespace {

int Access(QIODevice::OpenMode mode) {
    if (mode.testFlag(QIODevice::ReadWrite)) {
        return O_RDWR;
    }
    return mode.testFlag(QIODevice::WriteOnly) ? O_WRONLY : O_RDONLY;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens by name a second time, where the file cannot be opened through /proc (not mounted, for
// one). Something put at the name since the look is opened then, but non-blocking for the
// open alone, so that a FIFO opens at once or refuses to instead of waiting for its other
// end, never as a controlling terminal, and closed again unread.
int OpenByNameAgain(const QByteArray& nativeName, int access, const struct stat& looked) {
    const int fd = ::open(nativeName.constData(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !SameFile(info, looked) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool OpenPlainFile(QFile& file, const QString& fileName, QIODevice::OpenMode mode) {
    const QByteArray native = QFile::encodeName(fileName);
    // O_PATH names the file without opening it: nothing of a device's own open runs (a serial
    // line's control lines would change, a tape would rewind), and a FIFO does not wait.
    const int looked = ::open(native.constData(), O_PATH | O_CLOEXEC);
    if (looked < 0) {
        return false;
    }
    struct stat info {};
    int fd = -1;
    if (::fstat(looked, &info) == 0 && S_ISREG(info.st_mode)) {
        // Opened through the descriptor just looked at, not by name again: it is the very file
        // whose kind was checked, whatever has been put at the name since.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(looked);
        fd = ::open(self.constData(), Access(mode) | O_CLOEXEC);
        if (fd < 0) {
            fd = OpenByNameAgain(native, Access(mode), info);
        }
    }
    ::close(looked);
    if (fd < 0) {
        return false;
    }
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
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

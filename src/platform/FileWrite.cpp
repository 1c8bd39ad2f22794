#include "platform/FileWrite.h"

#include "platform/PlainFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace ktrf::platform {

namespace {

// Some file systems (network shares among them) report a full disk only when the data goes
// out, so that is waited for and checked. A file that cannot be synced at all is no error.
bool Synced(int fd) {
    if (fd < 0 || ::fsync(fd) == 0) {
        return true;
    }
    return errno == EINVAL || errno == EROFS;
}

// Writes `bytes` over the start of the file and cuts it after them; the cut comes last, so a
// failed write loses nothing beyond the part overwritten.
bool Overwrite(QFile& file, const QByteArray& bytes) {
    return file.seek(0) && file.write(bytes) == bytes.size() && Synced(file.handle()) &&
           file.resize(bytes.size()) && Synced(file.handle());
}

bool WriteInPlace(const QString& fileName, const QByteArray& bytes) {
    // Unbuffered, so that every write is checked as it happens.
    QFile file;
    if (!OpenPlainFile(file, fileName, QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        // Writable but not readable: nothing of it could be put back, so it is written as is.
        return OpenPlainFile(file, fileName, QIODevice::WriteOnly | QIODevice::Unbuffered) &&
               file.resize(0) && file.write(bytes) == bytes.size() && Synced(file.handle());
    }
    // Only the part the new text covers is overwritten before the end; that is what a failure
    // has to put back.
    const qint64 oldSize = file.size();
    const QByteArray oldHead = file.read(bytes.size());
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    if (Overwrite(file, bytes)) {
        return true;
    }
    file.unsetError();
    if (file.seek(0) && file.write(oldHead) == oldHead.size()) {
        (void)file.resize(oldSize);
    }
    (void)Synced(file.handle());
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* next = bytes.constData();
    auto left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        next += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
    // The new file would take the place of a FIFO or a device, and the in-place write would
    // wait on one.
    if (!NoSpecialFileAt(fileName)) {
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        return WriteInPlace(fileName, bytes);
    }
    // Flushed and checked before the commit: commit() renames the new file over the old one even
    // when the buffer failed to go out at that moment, which would leave a cut-off or empty file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !Synced(file.handle())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CreateWholeFile(const QString& fileName, const QByteArray& bytes) {
    const QByteArray target = QFile::encodeName(fileName);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }
    const bool complete = WriteAll(fd, bytes) && Synced(fd);
    if (::close(fd) != 0 || !complete) {
        (void)::unlink(temp.constData());
        return false;
    }
    // Both take the name only where nothing has it, not even a link leading nowhere; the
    // rename serves file systems without hard links.
    if (::link(temp.constData(), target.constData()) == 0) {
        (void)::unlink(temp.constData());
        return true;
    }
    const bool created = errno != EEXIST && ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD,
                                                        target.constData(), RENAME_NOREPLACE) == 0;
    if (!created) {
        (void)::unlink(temp.constData());
    }
    return created;
}

} // namespace ktrf::platform

#include "platform/FileWrite.h"

#include "platform/FileWriteSeam.h"
#include "platform/PlainFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

// Errors by which link() says that the file system makes no hard links at all, as opposed to a
// name already taken (EEXIST) or a failure of this folder or disk: EPERM is what link(2) gives
// for a file system without them (its other EPERM, protected links, cannot be meant: the file
// is our own, just made); EOPNOTSUPP (ENOTSUP on Linux) where a driver says so plainly;
// ENOSYS from a FUSE daemon without a link operation. EXDEV is none of them: both names are in
// one folder, so it would mean something else is wrong.
bool LinkUnsupported(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// The same for renameat2() with RENAME_NOREPLACE: EINVAL, a file system that does not take the
// flag (FUSE answers so for a daemon without it); ENOSYS, a kernel or sandbox without
// renameat2; EPERM, a file system without rename at all or a sandbox that forbids the call;
// EOPNOTSUPP where a driver says so plainly.
bool RenameUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the file at `target` if it is still the one `made` describes: another program may
// have put its own there since. Only one put there in the instant between this look and the
// removal would go instead; Linux removes by name alone.
void RemoveIfStill(const QByteArray& target, const struct stat& made) {
    struct stat now {};
    if (::lstat(target.constData(), &now) == 0 && SameFile(now, made)) {
        (void)::unlink(target.constData());
    }
}

// For a file system that gives a finished file its name neither by a link nor by a rename that
// cannot replace: O_EXCL takes the name only where nothing has it, not even a link leading
// nowhere, and the text is written where it stands.
bool CreateInPlace(const QByteArray& target, const QByteArray& bytes) {
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    // Should the writing fail, the part-written file is not left behind; it is told from one
    // that another program put at the name since by its number, taken while it is open.
    struct stat made {};
    const bool known = ::fstat(fd, &made) == 0;
    bool complete = WriteAll(fd, bytes) && Synced(fd);
    if (!complete && known) {
        RemoveIfStill(target, made);
    }
    if (::close(fd) != 0 && complete) {
        complete = false;
        if (known) {
            RemoveIfStill(target, made);
        }
    }
    return complete;
}

} // namespace

namespace seam {

NameCalls SystemNameCalls() {
    return {
        [](const char* from, const char* to) { return ::link(from, to); },
        [](const char* from, const char* to) {
            return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
        },
    };
}

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes,
                    const std::function<void()>& beforeReplacing) {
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
    if (beforeReplacing) {
        beforeReplacing();
    }
    // Looked at again, since the writing and its sync can take long (on a network share, say).
    // What is made in the instant from here to the rename is still replaced: no rename takes
    // the place of plain files only. Exchanging the two and swapping back where the old one
    // was no plain file would not close that instant either, only move it: the special file
    // would be off its name for a moment, with the new file under it.
    if (!NoSpecialFileAt(fileName)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool CreateWholeFile(const QString& fileName, const QByteArray& bytes, const NameCalls& calls) {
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
    if (calls.link(temp.constData(), target.constData()) == 0) {
        (void)::unlink(temp.constData());
        return true;
    }
    const int linkError = errno;
    if (linkError == EEXIST) {
        (void)::unlink(temp.constData());
        return false;
    }
    if (calls.renameNoReplace(temp.constData(), target.constData()) == 0) {
        return true;
    }
    const int renameError = errno;
    (void)::unlink(temp.constData());
    return LinkUnsupported(linkError) && RenameUnsupported(renameError) &&
           CreateInPlace(target, bytes);
}

} // namespace seam

bool WriteWholeFile(const QString& fileName, const QByteArray& bytes) {
    return seam::WriteWholeFile(fileName, bytes, {});
}

bool CreateWholeFile(const QString& fileName, const QByteArray& bytes) {
    return seam::CreateWholeFile(fileName, bytes, seam::SystemNameCalls());
}

} // namespace ktrf::platform

// Saving a file whole: on a full disk or in a folder that takes no new file, the old file
// either gets the new text complete or stays as it was. Creating one: only where nothing has
// the name, also on a file system without links or a rename that cannot replace.

#include "platform/FileWrite.h"

#include "platform/FileWriteSeam.h"
#include "support/FileLimits.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ktrf::platform {
namespace {

// Runs `write` as an ordinary user (root writes where a user may not), on a disk with only
// `diskRoom` bytes of room when that is not 0: 0 written, 1 refused, 3 no such disk to be had.
int WrittenAsUser(rlim_t diskRoom, const std::function<bool()>& write) {
    return testsupport::AsOrdinaryUser([&] {
        std::optional<testsupport::FullDisk> full;
        if (diskRoom != 0) {
            full.emplace(diskRoom);
            if (!full->ok()) {
                return 3;
            }
        }
        return write() ? 0 : 1;
    });
}

TEST(WriteWholeFile, TheOldFileGetsTheNewTextCompleteOrStaysAsItWas) {
    const QByteArray oldText = QByteArray("old line\r\n").repeated(20);       // 200 bytes
    const QByteArray longText = QByteArray("new text line\r\n").repeated(20); // 300 bytes
    const QByteArray shortText = "short\r\n";
    struct Case {
        const char* name;
        bool folderTakesNewFiles;
        mode_t oldMode; // 0: no old file
        QByteArray text;
        rlim_t diskRoom; // 0: room enough
        bool ok;
    };
    const Case cases[] = {
        {"new file", true, 0, longText, 0, true},
        {"replaced", true, 0666, longText, 0, true},
        {"replaced by a shorter one", true, 0666, shortText, 0, true},
        {"full disk, old file", true, 0666, longText, 100, false},
        {"full disk, no old file", true, 0, longText, 100, false},
        {"in place, longer", false, 0666, longText, 0, true},
        {"in place, shorter", false, 0666, shortText, 0, true},
        {"in place, full disk", false, 0666, longText, 250, false},
        {"in place, write-only file", false, 0222, longText, 0, true},
        {"read-only file", false, 0444, longText, 0, false},
        {"no new file in the folder", false, 0, longText, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        const QByteArray native = QFile::encodeName(path);
        if (c.oldMode != 0) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(oldText);
            f.close();
            ASSERT_EQ(chmod(native.constData(), c.oldMode), 0);
        }
        const QByteArray folder = QFile::encodeName(dir.path());
        ASSERT_EQ(chmod(folder.constData(), c.folderTakesNewFiles ? 0777 : 0555), 0);
        const int result = WrittenAsUser(c.diskRoom, [&] { return WriteWholeFile(path, c.text); });
        ASSERT_EQ(chmod(folder.constData(), 0755), 0);
        ASSERT_EQ(chmod(native.constData(), 0644), c.oldMode == 0 && !c.ok ? -1 : 0);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        EXPECT_EQ(result == 0, c.ok);
        QFile f(path);
        if (c.ok) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), c.text);
        } else if (c.oldMode != 0) {
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), oldText);
        }
        // Nothing else is left behind.
        const bool fileThere = c.ok || c.oldMode != 0;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  fileThere ? QStringList{"f.ini"} : QStringList{});
    }
}

// A new file takes its name only where nothing has it, not even a link leading nowhere; what
// has the name stays as it is, and nothing else is left in the folder.
TEST(CreateWholeFile, MakesTheFileOnlyWhereNothingHasItsName) {
    const QByteArray text = QByteArray("new text line\r\n").repeated(20); // 300 bytes
    enum class There { Nothing, File, Fifo, Folder, DanglingLink };
    struct Case {
        const char* name;
        There there;
        bool folderTakesNewFiles;
        rlim_t diskRoom; // 0: room enough
        bool ok;
    };
    const Case cases[] = {
        {"nothing there", There::Nothing, true, 0, true},
        {"a file there", There::File, true, 0, false},
        {"a FIFO there", There::Fifo, true, 0, false},
        {"a folder there", There::Folder, true, 0, false},
        {"a link leading nowhere", There::DanglingLink, true, 0, false},
        {"full disk", There::Nothing, true, 100, false},
        {"no new file in the folder", There::Nothing, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("SysInf.dat"));
        const QByteArray native = QFile::encodeName(path);
        const QByteArray theirs = "theirs";
        switch (c.there) {
        case There::Nothing:
            break;
        case There::File: {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(theirs);
            break;
        }
        case There::Fifo:
            ASSERT_EQ(mkfifo(native.constData(), 0666), 0);
            break;
        case There::Folder:
            ASSERT_TRUE(QDir().mkdir(path));
            break;
        case There::DanglingLink:
            ASSERT_EQ(symlink("nowhere", native.constData()), 0);
            break;
        }
        struct stat before {};
        const bool wasThere = lstat(native.constData(), &before) == 0;
        const QByteArray folder = QFile::encodeName(dir.path());
        ASSERT_EQ(chmod(folder.constData(), c.folderTakesNewFiles ? 0777 : 0555), 0);
        const int result = WrittenAsUser(c.diskRoom, [&] { return CreateWholeFile(path, text); });
        ASSERT_EQ(chmod(folder.constData(), 0755), 0);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        EXPECT_EQ(result == 0, c.ok);
        struct stat after {};
        const bool isThere = lstat(native.constData(), &after) == 0;
        if (c.ok) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), text);
        } else {
            EXPECT_EQ(isThere, wasThere);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
        if (c.there == There::File) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), theirs);
        }
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            isThere ? QStringList{"SysInf.dat"} : QStringList{});
    }
}

// A file system that has neither hard links nor a rename that cannot replace (some FUSE ones),
// as the two calls answer there; the tests set what they answer. Plain functions, since the
// calls are handed over as such.
struct Unsupported {
    static inline int linkError = 0;
    static inline int renameError = 0;
    // Runs inside the link call, just before it fails: what happens meanwhile elsewhere.
    static inline void (*meanwhile)() = nullptr;
    static inline char target[4096] = {};
    static inline char theirs[4096] = {};

    static int Link(const char*, const char*) {
        if (meanwhile) {
            meanwhile();
        }
        errno = linkError;
        return -1;
    }
    static int Rename(const char*, const char*) {
        errno = renameError;
        return -1;
    }
    // Another program's file takes the name.
    static void TheyCreate() {
        const int fd = ::open(target, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            (void)!::write(fd, "theirs", 6);
            ::close(fd);
        }
    }
    // The disk fills up once 100 bytes of the file are written.
    static void DiskFillsUp() {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The same, and at that moment another program saves its own file over the part written:
    // its new file is renamed over the name, as a save does.
    static void DiskFillsUpAsTheySave() {
        struct sigaction action {};
        action.sa_handler = [](int) {
            if (theirs[0] != '\0') {
                (void)::rename(theirs, target);
                theirs[0] = '\0';
            }
        };
        sigaction(SIGXFSZ, &action, nullptr);
        rlimit small{};
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
    }
};

// Where neither call can give the finished file its name, the file is made at its name with
// O_EXCL and written there: made only where nothing has the name, and not left part-written.
// Any other failure of the two calls, a name already taken above all, makes nothing.
TEST(CreateWholeFile, WithoutLinksOrANoReplaceRenameMakesTheFileInPlace) {
    const QByteArray text = QByteArray("new text line\r\n").repeated(20); // 300 bytes
    enum class Left { Ours, Nothing, Theirs };
    struct Case {
        const char* name;
        int linkError;
        int renameError;
        void (*meanwhile)();
        bool ok;
        Left left;
    };
    const Case cases[] = {
        {"no hard links, no RENAME_NOREPLACE", EPERM, EINVAL, nullptr, true, Left::Ours},
        {"a FUSE daemon without either", ENOSYS, EINVAL, nullptr, true, Left::Ours},
        {"a kernel without renameat2", EOPNOTSUPP, ENOSYS, nullptr, true, Left::Ours},
        {"no rename at all", EPERM, EPERM, nullptr, true, Left::Ours},
        {"the link finds the name taken", EEXIST, EINVAL, nullptr, false, Left::Nothing},
        {"the rename finds the name taken", EPERM, EEXIST, nullptr, false, Left::Nothing},
        {"the disk fails", EPERM, EIO, nullptr, false, Left::Nothing},
        {"the disk is full", ENOSPC, EINVAL, nullptr, false, Left::Nothing},
        {"another file system", EXDEV, EINVAL, nullptr, false, Left::Nothing},
        {"theirs takes the name first", EPERM, EINVAL, &Unsupported::TheyCreate, false,
         Left::Theirs},
        {"the disk fills up while it is written", EPERM, EINVAL, &Unsupported::DiskFillsUp, false,
         Left::Nothing},
        {"they save over the part written, then the disk fills up", EPERM, EINVAL,
         &Unsupported::DiskFillsUpAsTheySave, false, Left::Theirs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("SysInf.dat"));
        const QByteArray native = QFile::encodeName(path);
        const QByteArray theirsPath = QFile::encodeName(dir.filePath(QStringLiteral("theirs")));
        ASSERT_LT(theirsPath.size(), qsizetype{sizeof Unsupported::theirs});
        std::strcpy(Unsupported::target, native.constData());
        std::strcpy(Unsupported::theirs, theirsPath.constData());
        {
            // What their save is about to put in place.
            QFile f(dir.filePath(QStringLiteral("theirs")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("theirs");
        }
        Unsupported::linkError = c.linkError;
        Unsupported::renameError = c.renameError;
        Unsupported::meanwhile = c.meanwhile;
        const QByteArray folder = QFile::encodeName(dir.path());
        ASSERT_EQ(chmod(folder.constData(), 0777), 0);
        // In a child process, as an ordinary user: a full disk stays there.
        const int result = testsupport::AsOrdinaryUser([&] {
            return seam::CreateWholeFile(path, text, {&Unsupported::Link, &Unsupported::Rename})
                       ? 0
                       : 1;
        });
        ASSERT_EQ(chmod(folder.constData(), 0755), 0);
        ASSERT_TRUE(result == 0 || result == 1) << result;
        EXPECT_EQ(result == 0, c.ok);
        QFile::remove(dir.filePath(QStringLiteral("theirs")));
        QFile f(path);
        switch (c.left) {
        case Left::Ours:
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == text);
            break;
        case Left::Theirs:
            EXPECT_TRUE(f.open(QIODevice::ReadOnly) && f.readAll() == "theirs");
            break;
        case Left::Nothing:
            EXPECT_FALSE(f.exists());
            break;
        }
        // No file beside it either.
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            c.left == Left::Nothing ? QStringList{} : QStringList{"SysInf.dat"});
    }
}

// A FIFO or a folder made at the name while the new text is written (a sync on a network share
// can take long) is not replaced: it is looked for again just before the new file would take
// the name.
TEST(WriteWholeFile, WhatIsMadeAtTheNameWhileItWritesIsNotReplaced) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("f.ini"));
        const QByteArray native = QFile::encodeName(path);
        struct stat made {};
        const bool ok = seam::WriteWholeFile(path, "new\r\n", [&] {
            ASSERT_EQ(fifo ? mkfifo(native.constData(), 0666) : mkdir(native.constData(), 0777), 0);
            ASSERT_EQ(lstat(native.constData(), &made), 0);
        });
        EXPECT_FALSE(ok);
        struct stat after {};
        ASSERT_EQ(lstat(native.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, made.st_ino);
        EXPECT_EQ(after.st_mode, made.st_mode);
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"f.ini"});
    }
}

} // namespace
} // namespace ktrf::platform

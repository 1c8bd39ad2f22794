// Saving a file whole: on a full disk or in a folder that takes no new file, the old file
// either gets the new text complete or stays as it was.

#include "platform/FileWrite.h"

#include "support/FileLimits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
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

} // namespace
} // namespace ktrf::platform

// Saving a file whole: on a full disk or in a folder that takes no new file, the old file
// either gets the new text complete or stays as it was.

#include "platform/FileWrite.h"

#include "support/FileLimits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace ktrf::platform {
namespace {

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
        const int result = testsupport::AsOrdinaryUser([&] {
            std::optional<testsupport::FullDisk> full;
            if (c.diskRoom != 0) {
                full.emplace(c.diskRoom);
                if (!full->ok()) {
                    return 3;
                }
            }
            return WriteWholeFile(path, c.text) ? 0 : 1;
        });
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

} // namespace
} // namespace ktrf::platform

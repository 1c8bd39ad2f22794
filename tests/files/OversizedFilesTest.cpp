// A file far larger than any file of its kind, picked in an open dialog by mistake: it is
// refused before any of it is read, with the file's own open failure message, however well
// it begins. Up to the limit, a file is read as before.

#include "Outcome.h"
#include "common/SharedState.h"
#include "monitor/DataLogFile.h"
#include "monitor/MonitorListFile.h"
#include "panels/ParamFile.h"
#include "platform/sim/SimPlatform.h"
#include "support/BytesRead.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace ktrf {
namespace {

TEST(OversizedFiles, AreRefusedAtOnceWithTheOpenFailureMessage) {
    platform::sim::SimPlatform sim;
    QListWidget dList;
    QListWidget mList;
    QString path;
    struct Open {
        const char* name;
        const char* file;
        // A good file of its kind; what follows it is never looked at.
        QByteArray good;
        qint64 limit;
        std::function<bool()> call;
        const char* refused;        // what the call gives, and the message, for a file it refuses
        std::function<bool()> took; // what the good text says was taken
    };
    const Open opens[] = {
        {"a panel's Open", "x.ini", "[V]:2.0\r\n[D00020]:15\r\n[END]\r\n", kMaxParamFileBytes,
         [] { return LoadParamFile(); }, "false", [] { return DReg[20] == 15; }},
        {"the monitor's data log Open", "x.dat",
         "[project]:Vendaro Data\r\n[version]:1.0.0\r\n[Number]:1\r\n[T-T]:500\r\n"
         "1\r\n2\r\n3\r\n4\r\n5\r\n[End]\r\n",
         kMaxDataLogBytes, [] { return OpenDataLog(); }, "false|  无法打开文件!   ",
         [] { return SampleCount == 1; }},
        {"the monitor's list Load", "x.dms", "[dms]\r\n[Version]:1.0.0\r\n[DReg]:D7\r\n[End]\r\n",
         kMaxMonitorListBytes, [&] { return LoadMonitorList(&dList, &mList, path); },
         "false|打开文件失败！    ", [&] { return dList.count() == 1; }},
    };
    const QDir folder(sim.programDir.path());
    for (const Open& open : opens) {
        // The file holds the good text and, after it, zeros up to its size; sparse, so that
        // even 300 MB take no room.
        const std::pair<qint64, bool> sizes[] = {
            {open.limit, true},
            {open.limit + 1, false},
            {qint64{300} << 20, false},
        };
        for (const auto& [size, read] : sizes) {
            SCOPED_TRACE(std::string(open.name) + ", " + std::to_string(size) + " bytes");
            ResetSharedState();
            SampleCount = 0;
            path = folder.filePath(QString::fromLatin1(open.file));
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                ASSERT_EQ(f.write(open.good), open.good.size());
            }
            ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
            sim.boxes.shown.clear();
            sim.fileDialogs.answers = {path};
            dList.clear();
            mList.clear();

            const auto before = testsupport::BytesReadSoFar();
            ASSERT_TRUE(before.has_value());
            const bool opened = open.call();
            const QByteArray got = Result(opened) + Shown(sim.boxes);
            const auto after = testsupport::BytesReadSoFar();
            ASSERT_TRUE(after.has_value());
            EXPECT_EQ(QString::fromUtf8(got), QString::fromUtf8(read ? "true" : open.refused));
            EXPECT_EQ(open.took(), read);
            if (!read) {
                // Nothing of the file: what was counted is the look at the count itself.
                EXPECT_LT(*after - *before, 4096);
            }
            ASSERT_TRUE(QFile::remove(path));
        }
    }
}

} // namespace
} // namespace ktrf

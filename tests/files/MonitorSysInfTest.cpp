// The monitor creates SysInf.dat where there was none, but never over one that someone else
// made in the meantime.

#include "monitor/MonitorSysInf.h"

#include "common/SharedState.h"
#include "platform/FileWrite.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"
#include "support/BytesRead.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The search program saves its settings at the very moment the monitor, having found no file,
// creates one: the search program's file stays, then and at every later save of the run.
TEST(MonitorSysInfCreation, AFileThatAppearsJustBeforeTheMonitorCreatesItsOwnStays) {
    platform::sim::SimPlatform sim;
    ResetSharedState();
    const QByteArray theirs = "[COM]:\r\n[Bps]:8\r\n[End]\r\n";
    bool theyHaveSaved = false;
    // The monitor's own way of creating the file, with the search program's save just before.
    MonitorSysInf sysInf([&](const QString& fileName, const QByteArray& bytes) {
        if (!theyHaveSaved) {
            theyHaveSaved = true;
            QFile f(SysInfPath());
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(theirs);
        }
        return platform::CreateWholeFile(fileName, bytes);
    });
    sysInf.Load();
    BaudMask = 2;
    sysInf.Save();
    EXPECT_TRUE(theyHaveSaved);
    EXPECT_EQ(Bytes(SysInfPath()), theirs);

    BaudMask = 3;
    sysInf.Save();
    EXPECT_EQ(Bytes(SysInfPath()), theirs);
    EXPECT_EQ(QDir(sim.programDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"SysInf.dat"});
}

// A SysInf.dat far larger than any (300 MB, sparse here): the monitor's start reads no more
// of it than the settings reader would, and, not having read it whole, leaves it as it is.
TEST(MonitorSysInfLoad, AHugeFileIsReadNoFurtherThanItsSettingsCouldGo) {
    platform::sim::SimPlatform sim;
    ResetSharedState();
    {
        QFile f(SysInfPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Bps]:8\r\n");
        ASSERT_TRUE(f.resize(qint64{300} << 20));
    }
    MonitorSysInf sysInf;
    const auto before = testsupport::BytesReadSoFar();
    ASSERT_TRUE(before.has_value());
    sysInf.Load();
    const auto after = testsupport::BytesReadSoFar();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(BaudMask, 8);
    // Two looks at it for what it is, and the reading, each at most the first MiB.
    EXPECT_LE(*after - *before, (qint64{3} << 20) + 4096);
    BaudMask = 2;
    sysInf.Save();
    EXPECT_EQ(QFileInfo(SysInfPath()).size(), qint64{300} << 20);
}

} // namespace
} // namespace ktrf

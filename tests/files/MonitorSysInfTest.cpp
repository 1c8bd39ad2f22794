// The monitor creates SysInf.dat where there was none, but never over one that someone else
// made in the meantime.

#include "monitor/MonitorSysInf.h"

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"

#include <QDir>
#include <QFile>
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
    MonitorSysInf sysInf;
    sysInf.Load();
    const QByteArray theirs = "[COM]:\r\n[Bps]:8\r\n[End]\r\n";
    struct Unhook {
        ~Unhook() { MonitorSysInf::beforeCreating = nullptr; }
    } unhook;
    MonitorSysInf::beforeCreating = [&theirs] {
        QFile f(SysInfPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(theirs);
    };
    BaudMask = 2;
    sysInf.Save();
    MonitorSysInf::beforeCreating = nullptr;
    EXPECT_EQ(Bytes(SysInfPath()), theirs);

    BaudMask = 3;
    sysInf.Save();
    EXPECT_EQ(Bytes(SysInfPath()), theirs);
    EXPECT_EQ(QDir(sim.programDir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"SysInf.dat"});
}

} // namespace
} // namespace ktrf

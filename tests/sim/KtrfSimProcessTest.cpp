#include "BusOptions.h"
#include "common/Crc16.h"
#include "common/SharedState.h"
#include "engine/PortList.h"
#include "engine/SerialLink.h"
#include "platform/MessageBox.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"
#include "setup/SetInitModule.h"
#include "support/SimProgram.h"
#include "support/SystemServices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

using testsupport::WaitUntil;

// The simulator as a program of its own, on a real pseudo-terminal, reached through the
// program's own port list, StartComm and serial control on the system back ends.
class KtrfSimProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system.ok());
        ResetSharedState();
    }

    void TearDown() override {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished(2000);
        }
    }

    // Starts the simulator and gives the port entry it prints first.
    QString start(const QStringList& args) {
        return testsupport::StartSimProgram(sim, QStringLiteral(KTRF_SIM_PROGRAM),
                                            system.configHome(), args);
    }

    // Identification of one station at one line setting: the reply, or empty after the wait.
    QByteArray identify(const QString& entry, const QString& line, int station, int waitMs) {
        platform::SerialControl control;
        SerialLink link(control);
        QString name = entry, settings = line, tt = QStringLiteral("400"),
                addr = QString::number(station);
        if (!link.StartComm(name, settings, tt, addr)) {
            ADD_FAILURE() << "StartComm failed on " << entry.toStdString() << " at "
                          << line.toStdString() << ": "
                          << (system.shown.empty() ? "" : system.shown.back().toStdString());
            return {};
        }
        QByteArray got;
        control.setRThreshold(9);
        control.onComm = [&] { got += control.input(); };
        QByteArray request;
        for (int b : {station, 3, 0, 0, 0, 2}) {
            request.append(static_cast<char>(b));
        }
        AppendCrc(request);
        control.output(request);
        WaitUntil([&] { return got.size() >= 9; }, waitMs);
        link.StopComm();
        return got;
    }

    testsupport::SystemServices system;
    QProcess sim;
};

TEST_F(KtrfSimProcess, TheDefaultBusIdentifiesThroughThePortList) {
    const QString entry = start({});
    ASSERT_TRUE(entry.endsWith(QLatin1String("(COM200)"))) << entry.toStdString();
    ASSERT_TRUE(PortEntries(platform::services().ports->names()).contains(entry));

    for (const auto& m : simtool::DefaultBus()) {
        const QByteArray reply = identify(entry, m.line.toString(), m.station, 2000);
        ASSERT_EQ(reply.size(), 9) << m.describe().toStdString();
        EXPECT_TRUE(FrameIntact(reply));
        EXPECT_EQ(static_cast<std::uint8_t>(reply.at(0)), m.station);
        EXPECT_EQ(static_cast<std::uint8_t>(reply.at(1)), 3);
        EXPECT_EQ((static_cast<std::uint8_t>(reply.at(3)) << 8) |
                      static_cast<std::uint8_t>(reply.at(4)),
                  m.modelCode);
        EXPECT_EQ((static_cast<std::uint8_t>(reply.at(5)) << 8) |
                      static_cast<std::uint8_t>(reply.at(6)),
                  m.version);
    }
    EXPECT_TRUE(system.shown.empty());

    const QString link = platform::SystemPortQuery::linkFolder() + QStringLiteral("/com200");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST_F(KtrfSimProcess, AModuleAnswersOnlyAtItsBaudRate) {
    const QString entry =
        start({QStringLiteral("--com"), QStringLiteral("77"), QStringLiteral("--module"),
               QStringLiteral("V3238R@4,9600,n,8,2"), QStringLiteral("--module"),
               QStringLiteral("K4210R@6,38400,e,8,1,v1.10")});
    ASSERT_TRUE(entry.endsWith(QLatin1String("(COM77)"))) << entry.toStdString();
    struct Case {
        const char* line;
        int station;
        bool answers;
    };
    const Case cases[] = {
        {"9600,n,8,1", 4, true},  // the stop bits do not matter
        {"38400,n,8,1", 6, true}, // nor can the parity be seen
        {"38400,n,8,1", 4, false}, {"19200,n,8,1", 6, false}, {"9600,n,8,2", 6, false},
    };
    for (const Case& c : cases) {
        const QByteArray reply =
            identify(entry, QString::fromLatin1(c.line), c.station, c.answers ? 2000 : 300);
        EXPECT_EQ(reply.size(), c.answers ? 9 : 0) << c.line << " station " << c.station;
    }
}

// The one-click window on the real message loop against the simulator: the module must answer
// the broadcast at its old settings before it moves, or the run would never see success.
class OneClickOnKtrfSim : public KtrfSimProcess {
protected:
    SetInitModule* open(const QString& entry) {
        ComName = entry;
        opener.setEnabled(false);
        return SetInitModule::Show(&opener);
    }
    // Runs until the run's end (the controls come back) and gives the time it took.
    qint64 run(SetInitModule* w, const char* station, const char* baud, const char* format) {
        w->Text1->setText(QString::fromLatin1(station));
        w->ComboxD[0]->setCurrentText(QString::fromLatin1(baud));
        w->ComboxD[1]->setCurrentText(QString::fromLatin1(format));
        QElapsedTimer t;
        t.start();
        w->CommandOK->click();
        EXPECT_EQ(w->InitStep, 1);
        WaitUntil([&] { return w->InitStep == 0; }, 60'000);
        return t.elapsed();
    }
    void close(SetInitModule* w) {
        QPointer<SetInitModule> p = w;
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull());
        EXPECT_TRUE(opener.isEnabled());
    }
    QWidget opener;
};

TEST_F(OneClickOnKtrfSim, TheModuleAt19200TakesItsNewSettingsAtTheFirstTry) {
    const QString entry = start({});
    ASSERT_FALSE(entry.isEmpty());
    SetInitModule* w = open(entry);
    const qint64 ms = run(w, "9", "38400", "n,8,1");
    EXPECT_EQ(system.shown, std::vector<QString>{QStringLiteral("OK , Setting successful")});
    EXPECT_LT(ms, 2500) << "three ticks";
    EXPECT_FALSE(w->MSCommZ.portOpen());
    close(w);

    const QByteArray reply = identify(entry, QStringLiteral("38400,n,8,1"), 9, 2000);
    ASSERT_EQ(reply.size(), 9);
    EXPECT_EQ((static_cast<std::uint8_t>(reply.at(3)) << 8) |
                  static_cast<std::uint8_t>(reply.at(4)),
              0x2202);
    EXPECT_TRUE(identify(entry, QStringLiteral("19200,n,8,1"), 1, 300).isEmpty());
}

TEST_F(OneClickOnKtrfSim, TheSimulatorGoneMidRunEndsTheRunWithAMessage) {
    const QString entry =
        start({QStringLiteral("--module"), QStringLiteral("K4210T@3,1200,n,8,1")});
    ASSERT_FALSE(entry.isEmpty());
    SetInitModule* w = open(entry);
    w->CommandOK->click();
    // Stopped while the port is open at the second setting, awaiting an answer. Stopped, not
    // killed: a killed simulator leaves its link behind, to a pseudo-terminal number that
    // another test may be given meanwhile.
    ASSERT_TRUE(
        WaitUntil([&] { return w->InitStep == 254 && w->ProgressBar1->value() >= 3; }, 10'000));
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(3000));
    QElapsedTimer t;
    t.start();
    WaitUntil([&] { return w->InitStep == 0; }, 10'000);
    EXPECT_LT(t.elapsed(), 5000) << "two ticks, with room for a loaded machine";
    EXPECT_EQ(system.shown, (std::vector<QString>{QStringLiteral("com error"),
                                                  QStringLiteral("ERROR , Setting failed")}));
    EXPECT_FALSE(w->MSCommZ.portOpen());
    EXPECT_FALSE(CommRun);
    EXPECT_TRUE(w->CommandOK->isEnabled());
    close(w);
}

} // namespace
} // namespace ktrf

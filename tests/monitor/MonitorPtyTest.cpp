// The monitor window against the simulator program over a real pseudo-terminal, on the
// system back ends: the listed registers and coils reach the images, and F7 switches a coil.

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "monitor/Form1.h"
#include "platform/Services.h"
#include "support/SimProgram.h"
#include "support/SystemServices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

#ifdef KTRF_SIM_PROGRAM

namespace ktrf {
namespace {

using testsupport::WaitUntil;

class MonitorOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(system.ok());
        ResetSharedState();
    }
    void TearDown() override {
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (sim.state() != QProcess::NotRunning) {
            sim.terminate();
            if (!sim.waitForFinished(3000)) {
                sim.kill();
                sim.waitForFinished(2000);
            }
        }
    }

    QString startSim(const QStringList& args) {
        return testsupport::StartSimProgram(sim, QStringLiteral(KTRF_SIM_PROGRAM),
                                            system.configHome(), args);
    }

    testsupport::SystemServices system;
    QProcess sim;
    std::unique_ptr<Form1> form;
};

TEST_F(MonitorOnPty, PollsTheListsAndSwitchesACoilOnTheSimulator) {
    const QString entry =
        startSim({QStringLiteral("--com"), QStringLiteral("151"), QStringLiteral("--module"),
                  QStringLiteral("V3238R@3,38400,e,8,1,v2.26")});
    ASSERT_TRUE(entry.endsWith(QLatin1String("(COM151)"))) << entry.toStdString();

    form = std::make_unique<Form1>();
    const int port = form->Combo1->findText(entry);
    ASSERT_GE(port, 0);
    form->Combo1->setCurrentIndex(port);
    form->Combo2->setCurrentText(QStringLiteral("38400"));
    form->Combo5->setCurrentIndex(2); // even parity, one stop bit
    form->Text2->setText(QStringLiteral("20"));
    form->Text3->setText(QStringLiteral("3"));
    form->List1->addItems({QStringLiteral("D0"), QStringLiteral("D1")});
    form->List2->addItems({QStringLiteral("M5"), QStringLiteral("M6")});
    DReg[0] = DReg[1] = -1;
    MReg[5] = MReg[6] = true;

    form->Command1_Click(0);
    ASSERT_TRUE(CommRun) << (system.shown.empty() ? "" : system.shown.back().toStdString());
    // Register 0 holds the model code, register 1 the version; the coils start off.
    ASSERT_TRUE(WaitUntil([] { return DReg[0] == 0x2203 && !MReg[5]; }, 5000));
    EXPECT_EQ(DReg[1], 226);
    EXPECT_FALSE(MReg[6]);

    form->List2->setCurrentRow(1);
    form->List2_KeyDown(Form1::kKeyF7, 0);
    ASSERT_TRUE(WriteReq);
    const QByteArray staged(reinterpret_cast<const char*>(WriteBuf.data()), WriteLen);
    EXPECT_EQ(staged.left(6).toHex(' '), QByteArray("03 05 00 06 ff 00"));
    EXPECT_TRUE(FrameIntact(staged));
    ASSERT_TRUE(WaitUntil([] { return !WriteReq; }, 2000));
    EXPECT_EQ(TxBuf, staged); // the bytes that went out
    // The next coil reads bring the module's state back: switched on.
    MReg[6] = false;
    ASSERT_TRUE(WaitUntil([] { return MReg[6]; }, 3000));
    EXPECT_FALSE(MReg[5]);
    EXPECT_EQ(TxFunc == 3 || TxFunc == 1, true);
    EXPECT_TRUE(system.shown.empty());

    form->Command1_Click(1);
    EXPECT_FALSE(CommRun);
}

} // namespace
} // namespace ktrf

#endif

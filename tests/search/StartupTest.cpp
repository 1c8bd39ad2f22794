#include "common/SharedState.h"
#include "platform/QtLanguage.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormErr.h"
#include "search/SearchFiles.h"
#include "search/SelCom.h"
#include "search/StartupFlow.h"
#include "search/frmStart.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A left click as the user makes it: press and release over the middle of the widget.
void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        FindErrMsg.clear();
        ShowSearchWindow = [this] {
            ++searchWindowShown;
            comNameAtShow = ComName;
        };
    }
    void TearDown() override {
        delete frmStart::Loaded();
        delete SelCom::Loaded();
        delete FormErr::Loaded();
        FlushDeletes();
        ShowSearchWindow = nullptr;
        FindErrMsg.clear();
        (void)platform::UseQtLanguage(platform::QtLanguage::English);
    }

    platform::sim::SimPlatform sim;
    int searchWindowShown = 0;
    QString comNameAtShow;
};

struct LanguageCase {
    const char* name;
    bool byWord; // the word under the flag rather than the flag
    int index;
    std::int16_t language;
    const char16_t* findErrMsg;
    const char16_t* selComTitle;
    const char16_t* frameTitle;
    const char16_t* scan;
    const char16_t* ok;
    const char16_t* errTitle;
    const char16_t* qtOk; // Qt's own OK button of a message box
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

// In the program's fonts and either language, no frame's border or caption runs through the
// words inside it: the start window's, and the port choice's.
TEST_F(Startup, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        QPointer<frmStart> start = frmStart::Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::FrameTextCrossings(*start), QStringList());
        Click(start->Label2[index]);
        SelCom* sel = SelCom::Loaded();
        ASSERT_NE(sel, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::FrameTextCrossings(*sel), QStringList());
        TearDown();
        SetUp();
    }
}

class LanguageChoice : public Startup, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, SetsLanguageAndHandsOverToThePortChoice) {
    const LanguageCase& c = GetParam();
    QPointer<frmStart> start = frmStart::Show();
    EXPECT_EQ(start->windowTitle(), "KTRF");

    Click(c.byWord ? static_cast<QWidget*>(start->Label2[c.index])
                   : static_cast<QWidget*>(start->imgLogo[c.index]));

    EXPECT_EQ(Language, c.language);
    EXPECT_EQ(FindErrMsg, QString::fromUtf16(c.findErrMsg));
    SelCom* sel = SelCom::Loaded();
    ASSERT_NE(sel, nullptr);
    EXPECT_TRUE(sel->isVisible());
    EXPECT_EQ(sel->windowTitle(), QString::fromUtf16(c.selComTitle));
    EXPECT_EQ(sel->Frame1->title(), QString::fromUtf16(c.frameTitle));
    EXPECT_EQ(sel->Command4->text(), QString::fromUtf16(c.scan));
    EXPECT_EQ(sel->Command2->text(), QString::fromUtf16(c.ok));

    // The start window is gone, without ending the program.
    EXPECT_EQ(frmStart::Loaded(), nullptr);
    ASSERT_FALSE(start.isNull()); // still under the click's own handler
    EXPECT_FALSE(start->isVisible());
    FlushDeletes();
    EXPECT_TRUE(start.isNull());
    EXPECT_EQ(sim.programEnd.endCalls, 0);

    // The error window of a later search speaks the same language.
    FormErr* err = FormErr::Show();
    EXPECT_EQ(err->windowTitle(), QString::fromUtf16(c.errTitle));
    EXPECT_EQ(err->Label1->text(), QString::fromUtf16(c.findErrMsg));

    // So do Qt's own buttons and dialogs.
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf16(c.qtOk));
}

INSTANTIATE_TEST_SUITE_P(
    Start, LanguageChoice,
    ::testing::Values(LanguageCase{"ChineseFlag", false, 0, 0, u"搜索配置错误,请重新设置! ",
                                   u"选择串口", u"串口号", u"扫描可用串口", u"确定", u"错误警告",
                                   u"确定"},
                      LanguageCase{"ChineseWord", true, 0, 0, u"搜索配置错误,请重新设置! ",
                                   u"选择串口", u"串口号", u"扫描可用串口", u"确定", u"错误警告",
                                   u"确定"},
                      LanguageCase{"BritishFlag", false, 1, 1,
                                   u"Search format error, please reset.", u"Serial port selection",
                                   u"Serial port number", u"Scan", u"OK", u"Error", u"OK"},
                      LanguageCase{"EnglishWord", true, 1, 1, u"Search format error, please reset.",
                                   u"Serial port selection", u"Serial port number", u"Scan", u"OK",
                                   u"Error", u"OK"}),
    [](const ::testing::TestParamInfo<LanguageCase>& p) { return std::string(p.param.name); });

TEST_F(Startup, ThirdPictureIsNoChoice) {
    frmStart* start = frmStart::Show();
    Click(start->imgLogo[2]);
    EXPECT_EQ(frmStart::Loaded(), start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(SelCom::Loaded(), nullptr);
    EXPECT_EQ(Language, 0);
    EXPECT_TRUE(FindErrMsg.isEmpty());
}

TEST_F(Startup, ClosingTheStartWindowWithoutAChoiceEndsTheProgram) {
    frmStart::Show()->close();
    EXPECT_EQ(sim.programEnd.endCalls, 1);
    EXPECT_EQ(SelCom::Loaded(), nullptr);
}

TEST_F(Startup, ClosingThePortChoiceWithoutAChoiceEndsTheProgram) {
    SelCom::Show()->close();
    EXPECT_EQ(sim.programEnd.endCalls, 1);
    EXPECT_EQ(searchWindowShown, 0);
    EXPECT_TRUE(ComName.isEmpty());
}

TEST_F(Startup, EmptyPortListThenScanAfterPluggingIn) {
    sim.ports.deviceNames.clear();
    SelCom* sel = SelCom::Show();
    EXPECT_EQ(sel->Combo1->count(), 0);

    // Nothing to confirm: OK does nothing.
    sel->Command2->click();
    EXPECT_EQ(SelCom::Loaded(), sel);
    EXPECT_TRUE(ComName.isEmpty());
    EXPECT_EQ(searchWindowShown, 0);

    sim.ports.deviceNames = {"USB Serial Port (COM33)", "Built-in port (COM1)"};
    sel->Command4->click();
    ASSERT_EQ(sel->Combo1->count(), 2);
    EXPECT_EQ(sel->Combo1->currentText(), "USB Serial Port (COM33)");

    sel->Command2->click();
    EXPECT_EQ(ComName, "USB Serial Port (COM33)");
    EXPECT_EQ(searchWindowShown, 1);
    EXPECT_EQ(comNameAtShow, ComName); // the search window loads with the port already set
    EXPECT_EQ(SelCom::Loaded(), nullptr);
    EXPECT_EQ(sim.programEnd.endCalls, 0);
}

TEST_F(Startup, ScanReplacesTheListAndSelectsItsFirstEntry) {
    sim.ports.deviceNames = {"Adapter A (COM3)", "Adapter B (COM4)"};
    SelCom* sel = SelCom::Show();
    sel->Combo1->setCurrentIndex(1);
    sim.ports.deviceNames = {"Adapter C (COM7)"};
    sel->Command4->click();
    ASSERT_EQ(sel->Combo1->count(), 1);
    EXPECT_EQ(sel->Combo1->currentText(), "Adapter C (COM7)");
}

TEST_F(Startup, OkTakesTheChosenEntry) {
    sim.ports.deviceNames = {"Adapter A (COM3)", "Adapter B (COM4) extra"};
    SelCom* sel = SelCom::Show();
    sel->Combo1->setCurrentIndex(1);
    sel->Command2->click();
    EXPECT_EQ(ComName, "Adapter B (COM4)");
    EXPECT_EQ(searchWindowShown, 1);
}

} // namespace
} // namespace ktrf

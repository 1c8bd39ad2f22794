// The four-channel window on the simulated clock, line and module: the two models, live
// values, the channel pages, the switch diagram's immediate writes, and the download.

#include "panels/v3165/V3165.h"

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "support/FrameCrossings.h"
#include "support/PanelWindowFixture.h"
#include "support/ProgramFonts.h"
#include "support/SimModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf {
namespace {

class V3165Window : public testsupport::PanelWindowFixture {
protected:
    void TearDown() override {
        if (panel) {
            delete panel.data();
        }
        PanelWindowFixture::TearDown();
    }

    // A module at station 1, 19200 baud, "n,8,1", every register k holding k where that is a
    // valid setting, every coil off, and search row 0 naming it.
    testsupport::SimModule& AddModule(const char* model = "V3165T") {
        AddSimModule(model);
        for (int k = 2; k < 95; ++k) {
            module->core.setReg(k, static_cast<std::int16_t>(k));
        }
        for (const auto& [reg, value] :
             std::initializer_list<std::pair<int, std::int16_t>>{{48, 0},
                                                                 {49, 3},
                                                                 {50, 5},
                                                                 {53, 1},
                                                                 {54, 2},
                                                                 {55, 3},
                                                                 {56, 4},
                                                                 {59, 2},
                                                                 {60, 3},
                                                                 {62, 1}}) {
            module->core.setReg(reg, value);
        }
        module->core.setReg(95, 1);
        module->core.setReg(96, 4);
        module->core.setReg(98, 0);
        module->core.setReg(99, 0);
        for (int k = 0; k < 80; ++k) {
            module->core.setCoil(k, false);
        }
        NameSearchRow(model);
        return *module;
    }

    // Opened the way the search window opens it: through the family table.
    V3165* Open() { return OpenRow(panel); }

    // Past the filling phase and one tick more.
    bool UntilReady() { return UntilFilled(panel, 10'000) && (Tick(), true); }

    QLineEdit* Box(int index) const { return panel->Get<QLineEdit>("TextDReg", index); }
    bool Shown(std::string_view array, int index = 0) const {
        const QWidget* w = panel->Control(array, index);
        return w != nullptr && !w->isHidden();
    }

    QPointer<V3165> panel;
};

TEST_F(V3165Window, OpensForBothModelsWithTheirInputListAndColdJunctionGroup) {
    const struct {
        const char* model;
        const QStringList* inputs;
        bool coldJunction;
    } cases[] = {
        {"V3165T", &InTypeTC(), true},
        {"V3165R", &InTypeRTD2(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        AddModule(c.model);
        module->core.setReg(48, 1);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(UntilReady());
        EXPECT_TRUE(panel->windowTitle().startsWith(QString::fromLatin1(c.model)));
        const auto* list = panel->Get<QComboBox>("ComboxDInType", 0);
        ASSERT_GE(list->count(), 2);
        EXPECT_EQ(list->itemText(0), c.inputs->at(0));
        EXPECT_EQ(list->itemText(1), c.inputs->at(1));
        for (const auto& [array, index] :
             std::initializer_list<std::pair<const char*, int>>{{"Frame2", -1},
                                                                {"CheckMReg", 21},
                                                                {"Label3", 0},
                                                                {"Label3", 1},
                                                                {"TextDReg", 46},
                                                                {"TextDReg", 13}}) {
            SCOPED_TRACE(array);
            // The live cold-junction temperature is never editable.
            const bool live = index == 46;
            EXPECT_EQ(panel->Control(array, index)->isEnabled(), c.coldJunction && !live);
        }
        EXPECT_EQ(PIDChSel, 0);
        EXPECT_EQ(ALMChSel, 0);
    }
}

// In the program's fonts, for both models and languages, no frame's border or caption runs
// through or touches the text inside it, on any of the window's pages; frames' lines meet in
// step, and no frame covers a box's border.
TEST_F(V3165Window, FramesKeepClearOfTextAndBoxesAndMeetInStep) {
    const testsupport::ProgramFonts fonts;
    for (const char* model : {"V3165T", "V3165R"}) {
        for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
            SCOPED_TRACE(testing::Message() << model << " language " << language);
            TearDown();
            SetUp();
            Language = language;
            AddModule(model);
            ASSERT_NE(Open(), nullptr);
            ASSERT_TRUE(UntilReady());
            EXPECT_EQ(testsupport::DrawingFaults(*panel, testsupport::Shown::Ever), QStringList());
        }
    }
    Language = 0;
}

// An input type the list cannot show leaves it without a selection and aside, whatever the
// list showed while filling, and a Download writes the code back as read.
TEST_F(V3165Window, InputTypeListThatCannotShowItsCodeShowsNothingAndKeepsTheCode) {
    const struct Case {
        const char* model;
        std::int16_t code;
        std::int16_t shown;
        int entry;
    } cases[] = {
        {"V3165T", 11, 129, 2},
        {"V3165R", 1, 36, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        AddModule(c.model).core.setReg(48, c.code);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(UntilReady());
        auto* list = panel->Get<QComboBox>("ComboxDInType", 0);
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_FALSE(list->isEnabled());
        const auto from = sim.line.sent().size();
        panel->CommandSaveDown_Click(1);
        ASSERT_EQ(CommStep, 1);
        ASSERT_TRUE(UntilIdle());
        EXPECT_TRUE(sim.boxes.shown.empty());
        EXPECT_EQ(WrittenRegister(48, from), c.code);
        EXPECT_EQ(module->core.reg(48), c.code);

        module->core.setReg(48, c.shown);
        ReadCycles = 0;
        ASSERT_TRUE(UntilReady());
        EXPECT_EQ(list->currentIndex(), c.entry);
        EXPECT_TRUE(list->isEnabled());
    }
}

// Captions switch to English only with Language 1; those kept in both languages stay.
TEST_F(V3165Window, CaptionsAreEnglishOnlyWithLanguageOne) {
    const struct {
        const char* array;
        int index;
        const char* zh;
        const char* en;
    } captions[] = {
        {"Label18", 1, "通信看门狗(S)", "Watchdog time(S)"},
        {"Label18", 2, "(超时未正确通信将关闭所有输出并报警)",
         "Alarm and output cutoff on communication timeout failure."},
        {"Label19", 1, "LBA判别时间(S)", "LBA time(S)"},
        {"Label12", 3, "外控启动(掉电不保持)", "Ex Start(Power off reset)"},
        {"Label7", 0, "SV1(℃):", "SV1(℃):"},
        {"OutputTerminal", 0, "OUT", "OUT"},
    };
    for (const int language : {0, 1, 2}) {
        SCOPED_TRACE(language);
        TearDown();
        SetUp();
        Language = static_cast<std::int16_t>(language);
        AddModule();
        ASSERT_NE(Open(), nullptr);
        for (const auto& c : captions) {
            EXPECT_EQ(panel->Get<QLabel>(c.array, c.index)->text(),
                      QString::fromUtf8(language == 1 ? c.en : c.zh));
        }
        EXPECT_EQ(panel->Get<QPushButton>("CommandExit")->text(),
                  QString::fromUtf8(language == 1 ? "return" : "返回"));
    }
}

TEST_F(V3165Window, ShowsLiveValuesAndTheDiagramOnlyOnceTheModuleWasReadTwice) {
    AddModule();
    module->core.setReg(10, 253);
    ASSERT_NE(Open(), nullptr);
    Tick(3);
    EXPECT_TRUE(panel->filling());
    EXPECT_FALSE(Shown("Frame_Out", -1));

    ASSERT_TRUE(UntilReady());
    EXPECT_TRUE(Shown("Frame_Out", -1));
    EXPECT_EQ(Box(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(Box(4)->text(), QStringLiteral("5"));
    EXPECT_EQ(Box(46)->text(), QStringLiteral("25.3"));
    EXPECT_EQ(Box(22)->text(), QStringLiteral("20"));
    EXPECT_EQ(Box(45)->text(), QStringLiteral("47"));

    // Live values move; settings being edited stay; a switch the module changes by itself
    // keeps its old picture until the next full repaint.
    Box(22)->setText(QStringLiteral("150"));
    module->core.setReg(3, -12);
    module->core.setCoil(24, true);
    module->core.setCoil(64, true);
    sim.clock.advanceMs(3000);
    EXPECT_EQ(Box(2)->text(), QStringLiteral("-12"));
    EXPECT_TRUE(panel->Get<QCheckBox>("CheckMReg", 3)->isChecked());
    EXPECT_EQ(Box(22)->text(), QStringLiteral("150"));
    EXPECT_FALSE(Shown("Image_k1Out_ON"));
    EXPECT_TRUE(Shown("Image_k1Out_OFF"));
}

TEST_F(V3165Window, ChannelButtonsShowOnePageAndPutTheImagesBackIntoEveryBox) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    const int firstBoxes[] = {22, 26, 30, 34, 38, 42};
    const auto expectPage = [&](int channel) {
        for (const int first : firstBoxes) {
            for (int ch = 0; ch < V3165::kChannels; ++ch) {
                EXPECT_EQ(Shown("TextDReg", first + ch), ch == channel)
                    << "TextDReg(" << first + ch << ") on page " << channel;
            }
        }
        EXPECT_EQ(panel->Get<QLabel>("Label16")->text(), QStringLiteral("CH%1").arg(channel + 1));
        EXPECT_EQ(PIDChSel, channel);
    };
    expectPage(0);
    for (const int channel : {3, 1, 2, 0}) {
        panel->KwSetCHsel_Click(channel);
        expectPage(channel);
    }

    // Unsent edits on any page, and elsewhere in the window, give way to the images, also
    // when the channel already shown is clicked again.
    for (const int click : {1, 0}) {
        Box(22)->setText(QStringLiteral("999"));
        Box(18)->setText(QStringLiteral("7"));
        panel->KwSetCHsel_Click(click);
        EXPECT_EQ(Box(22)->text(), QStringLiteral("20"));
        EXPECT_EQ(Box(18)->text(), QStringLiteral("58"));
    }

    for (const int wrong : {-1, 4}) {
        panel->KwSetCHsel_Click(wrong);
        expectPage(0);
    }
}

TEST_F(V3165Window, ASwitchClickWritesTheSelectedChannelsCoilAtOnce) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    const struct {
        int channel;
        int area;
        int coil;
        const char* onPicture;
        const char* offPicture;
    } cases[] = {
        {0, 0, 64, "Image_k1Out_ON", "Image_k1Out_OFF"},
        {2, 1, 70, "Image_Sel_ON", "Image_Sel_OFF"},
        {2, 2, 46, "Image_k2Out_ON", "Image_k2Out_OFF"},
        {3, 0, 67, "Image_k1Out_ON", "Image_k1Out_OFF"},
        {1, 2, 45, "Image_k2Out_ON", "Image_k2Out_OFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coil);
        panel->KwSetCHsel_Click(c.channel);
        EXPECT_FALSE(Shown(c.onPicture));
        EXPECT_TRUE(Shown(c.offPicture));
        const std::size_t from = sim.line.sent().size();

        panel->PID_MRegCommBox_Click(c.area);
        EXPECT_EQ(CommStep, 20 + c.channel);
        EXPECT_EQ(CoilAddr, c.coil);
        EXPECT_TRUE(CoilValue);
        EXPECT_TRUE(Shown(c.onPicture));
        EXPECT_FALSE(Shown(c.offPicture));
        ASSERT_TRUE(UntilIdle());
        EXPECT_EQ(CoilWrites(from), (std::vector<std::pair<int, bool>>{{c.coil, true}}));
        EXPECT_TRUE(module->core.coil(c.coil));

        // And back off again.
        const std::size_t back = sim.line.sent().size();
        panel->PID_MRegCommBox_Click(c.area);
        ASSERT_TRUE(UntilIdle());
        EXPECT_EQ(CoilWrites(back), (std::vector<std::pair<int, bool>>{{c.coil, false}}));
        EXPECT_FALSE(module->core.coil(c.coil));
        EXPECT_TRUE(Shown(c.offPicture));
    }
}

// What the user clicks on the diagram is the click area, not a picture or caption under it,
// and a mouse click there switches the coil.
TEST_F(V3165Window, TheClickAreasLieOnTopAndTakeTheMouse) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    QWidget* frame = panel->Control("Frame_Out");
    for (int area = 0; area < V3165::kSwitches; ++area) {
        SCOPED_TRACE(area);
        QWidget* target = panel->Control("PID_MRegCommBox", area);
        const QRect r = target->geometry();
        for (const QPoint p :
             {r.center(), r.topLeft() + QPoint(1, 1), r.bottomRight() - QPoint(1, 1)}) {
            EXPECT_EQ(frame->childAt(p), target);
        }
    }
    QWidget* enable = panel->Control("PID_MRegCommBox", 0);
    testsupport::MouseClick(enable, enable->rect().center());
    EXPECT_EQ(CommStep, 20);
    EXPECT_EQ(CoilAddr, 64);
    EXPECT_TRUE(Shown("Image_k1Out_ON"));
}

TEST_F(V3165Window, ASwitchClickWhileARequestIsPendingDoesNothing) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    const std::size_t from = sim.line.sent().size();

    // The second click comes before the scheduler has served the first.
    panel->PID_MRegCommBox_Click(1);
    Box(22)->setText(QStringLiteral("150"));
    panel->PID_MRegCommBox_Click(1);
    EXPECT_TRUE(MReg[68]);
    EXPECT_TRUE(Shown("Image_Sel_ON"));
    EXPECT_EQ(Box(22)->text(), QStringLiteral("150"));
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(CoilWrites(from), (std::vector<std::pair<int, bool>>{{68, true}}));

    // During a download.
    panel->CommandSaveDown_Click(1);
    ASSERT_NE(CommStep, 0);
    const bool before = MReg[44];
    panel->PID_MRegCommBox_Click(2);
    EXPECT_EQ(MReg[44], before);
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(CoilWrites(from).size() == 1);
}

// A write the module does not answer is not sent again; the poll brings the module's state
// back into the image, and the picture follows at the next full repaint.
TEST_F(V3165Window, AnUnansweredSwitchWriteIsNotRepeated) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    const std::size_t from = sim.line.sent().size();
    module->misbehave(testsupport::SimModule::Fault::Silent, 1);
    panel->PID_MRegCommBox_Click(0);
    ASSERT_TRUE(UntilIdle());
    sim.clock.advanceMs(5000);
    ASSERT_FALSE(panel->closed());
    EXPECT_EQ(CoilWrites(from), (std::vector<std::pair<int, bool>>{{64, true}}));
    EXPECT_FALSE(module->core.coil(64));
    EXPECT_FALSE(MReg[64]);
    EXPECT_TRUE(Shown("Image_k1Out_ON"));
    panel->KwSetCHsel_Click(0);
    EXPECT_FALSE(Shown("Image_k1Out_ON"));
    EXPECT_TRUE(Shown("Image_k1Out_OFF"));
}

TEST_F(V3165Window, DownloadWritesEveryPagesValuesToTheModule) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    panel->KwSetCHsel_Click(1);
    Box(23)->setText(QStringLiteral("321"));
    Box(43)->setText(QStringLiteral("9"));
    Box(11)->setText(QStringLiteral("30"));
    panel->Get<QCheckBox>("CheckMReg", 21)->setChecked(true);
    panel->CommandSaveDown_Click(1);
    EXPECT_FALSE(panel->isEnabled());
    ASSERT_TRUE(UntilIdle());
    Tick();
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(module->core.reg(21), 321);
    EXPECT_EQ(module->core.reg(45), 9);
    EXPECT_EQ(module->core.reg(68), 30);
    EXPECT_TRUE(module->core.coil(79));
    // Registers of the range without a control go back as they were read.
    EXPECT_EQ(module->core.reg(70), 70);
}

// The switches are pictures, never collected from the window: a parameter file's output
// enable and change-over coils must still reach the module with the next Download, although
// the poll refreshes the images from the module in between.
TEST_F(V3165Window, OpenThenDownloadSendsTheFilesSwitchSettings) {
    AddModule();
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(UntilReady());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QTextStream out(&file);
        out << "[V]:2.0\r\n";
        for (int k = DRegStart; k <= DRegEnd; ++k) {
            out << QStringLiteral("[D%1]:%2\r\n")
                       .arg(k, 5, 10, QLatin1Char('0'))
                       .arg(k == 20 ? 111 : module->core.reg(k));
        }
        for (int k = MRegStart; k <= MRegEnd; ++k) {
            const bool on = k == 64 || k == 69;
            out << QStringLiteral("[M%1]:%2\r\n")
                       .arg(k, 5, 10, QLatin1Char('0'))
                       .arg(on ? QStringLiteral("True") : QStringLiteral("False"));
        }
        out << "[END]\r\n";
    }
    sim.fileDialogs.answers = {path};
    panel->CommandSaveDown_Click(2);
    EXPECT_EQ(Box(22)->text(), QStringLiteral("111"));
    EXPECT_TRUE(Shown("Image_k1Out_ON"));

    sim.clock.advanceMs(3000); // the poll brings the module's coils back into the images
    ASSERT_FALSE(MReg[64]);
    panel->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(module->core.reg(20), 111);
    EXPECT_TRUE(module->core.coil(64));
    EXPECT_TRUE(module->core.coil(69));
    EXPECT_FALSE(module->core.coil(65));

    // A full repaint drops what the file set, as it drops typed edits.
    module->core.setCoil(64, false);
    sim.fileDialogs.answers = {path};
    panel->CommandSaveDown_Click(2);
    panel->KwSetCHsel_Click(0);
    sim.clock.advanceMs(3000);
    panel->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_FALSE(module->core.coil(64));
}

} // namespace
} // namespace ktrf

namespace ktrf {
namespace {

// Pictures of the window for a person to look at, both models in both languages. Runs only
// when KTRF_SCREENSHOT_DIR names a folder to write them to, for example
// KTRF_SCREENSHOT_DIR=/tmp/shots xvfb-run -a build/tests/test_panels_v3165
// --gtest_filter='*Screenshots*'
TEST_F(V3165Window, Screenshots) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    for (const char* model : {"V3165T", "V3165R"}) {
        for (const int language : {0, 1}) {
            TearDown();
            SetUp();
            Language = static_cast<std::int16_t>(language);
            AddModule(model);
            module->core.setReg(10, 253);
            module->core.setReg(48, model[5] == 'R' ? 32 : 0);
            module->core.setCoil(64, true);
            module->core.setCoil(24, true);
            ASSERT_NE(Open(), nullptr);
            ASSERT_TRUE(UntilReady());
            const QString path = QStringLiteral("%1/%2-%3.png").arg(dir).arg(model).arg(language);
            ASSERT_TRUE(panel->grab().save(path));
            // During a download: the progress over the middle of the window.
            panel->CommandSaveDown_Click(1);
            QCoreApplication::processEvents();
            ASSERT_TRUE(panel->grab().save(
                QStringLiteral("%1/%2-%3-download.png").arg(dir).arg(model).arg(language)));
        }
    }
}

} // namespace
} // namespace ktrf

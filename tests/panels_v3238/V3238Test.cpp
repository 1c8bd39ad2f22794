// The two-channel window against a simulated module: channel and alarm pages, the switch
// diagrams and their immediate writes, the alarm source matrices, and the model variants.

#include "V3238Fixture.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>

namespace ktrf {
namespace {

using V3238Window = V3238Fixture;

// Counts the frames on the line whose function byte is 0x10 or 0x0F, the Modbus
// write-multiple-registers and write-multiple-coils codes. Frames of two bytes or fewer are
// skipped, so at(1) never reads past the end. A result of 0 shows that only single writes went
// out.
int MultipleWrites(const platform::sim::SimSerialLine& line) {
    int n = 0;
    for (const auto& s : line.sent()) {
        n += s.bytes.size() > 2 && (s.bytes.at(1) == 0x10 || s.bytes.at(1) == 0x0F) ? 1 : 0;
    }
    return n;
}

// Indexed [alarm][area]: row 0 is the channel diagram and row 1 the alarm diagram. Columns follow
// the area numbers of the click boxes (0 enable, 1 change-over, 2 external start). ExpectPicture
// adds the _ON and _OFF suffixes.
const char* const kPictures[2][3] = {
    {"Image_k1Out", "Image_Sel", "Image_k2Out"},
    {"Image_ALM_k1Out", "Image_ALM_Sel", "Image_ALM_k2Out"},
};

// Each click must flip one coil of the selected output at once, both in the image and in the
// picture, and send that one coil write. It must send no multiple write.
TEST_F(V3238Window, SwitchClickWritesItsCoilOfTheSelectedOutputAtOnce) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    const struct {
        bool alarm;
        int select; // channel or alarm output, 0-based
        int area;   // 0 enable, 1 change-over, 2 external start
        int coil;
        int code;
    } cases[] = {
        {false, 0, 0, 64, 20}, {false, 0, 2, 42, 20}, {false, 1, 2, 43, 21}, {false, 1, 1, 67, 21},
        {false, 1, 0, 65, 21}, {true, 2, 1, 74, 22},  {true, 2, 2, 46, 22},  {true, 2, 0, 70, 22},
        {true, 0, 0, 68, 20},  {true, 3, 2, 47, 23},  {true, 1, 1, 73, 21},
    };
    // The cases run in order on one window, so earlier flips change later starting states. That is
    // why `before` is read fresh each time rather than taken from PrepareModule. In these rows the
    // coil is the area's base plus the selected output (CH2 change-over 66+1=67, ALM4 external
    // start 44+3=47). The expected CommStep is 20 plus the selected output.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "coil " << c.coil);
        if (c.alarm) {
            window->CommandALM_Click(c.select);
        } else {
            window->KwSetCHsel_Click(c.select);
        }
        // The image must already agree with the module, which shows that the poll has filled it.
        // Otherwise the flip checked below would be measured against a stale value.
        const bool before = MReg[static_cast<std::size_t>(c.coil)];
        ASSERT_EQ(before, module->core.coil(c.coil));
        ExpectPicture(kPictures[c.alarm][c.area], before);
        // Clearing the log here makes MultipleWrites count only the frames caused by this click.
        sim.line.clearSent();

        if (c.alarm) {
            window->ALM_MRegCommBox_Click(c.area);
        } else {
            window->PID_MRegCommBox_Click(c.area);
        }
        // These are read before any bus traffic is served. The request fields and the image must
        // already be set when the handler returns.
        EXPECT_EQ(CommStep, c.code);
        EXPECT_EQ(CoilAddr, c.coil);
        EXPECT_EQ(CoilValue, !before);
        EXPECT_EQ(MReg[static_cast<std::size_t>(c.coil)], !before);
        ExpectPicture(kPictures[c.alarm][c.area], !before);

        // After the scheduler is idle, the module must have received exactly the one flipped coil.
        ASSERT_TRUE(UntilIdle());
        EXPECT_EQ(CoilWrites(), (std::vector<std::pair<int, bool>>{{c.coil, !before}}));
        EXPECT_EQ(module->core.coil(c.coil), !before);
        EXPECT_EQ(MultipleWrites(sim.line), 0);
    }
}

// The buttons and click areas as the user works them, with the mouse.
TEST_F(V3238Window, ButtonsAndClickAreasReachTheirHandlers) {
    // Goes through real button clicks and mouse presses at the widget centre, not the handler
    // calls. A wrong signal hookup or a covered click area would then show.
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    const auto click = [](QWidget* w) {
        testsupport::MouseClick(w, QPointF(w->width() / 2.0, w->height() / 2.0));
    };
    window->Get<QPushButton>("KwSetCHsel", 1)->click();
    EXPECT_EQ(PIDChSel, 1);
    window->Get<QPushButton>("CommandALM", 2)->click();
    EXPECT_EQ(ALMChSel, 2);
    EXPECT_TRUE(Shown("FrameALMset", 2));

    // With CH2 selected, area 1 maps to coil 67, which PrepareModule set true, so false is
    // written. With ALM3 selected, area 2 maps to coil 46, which is clear, so true is written.
    click(W("PID_MRegCommBox", 1));
    EXPECT_EQ(CommStep, 21);
    EXPECT_EQ(CoilAddr, 67);
    ASSERT_TRUE(UntilIdle());
    click(W("ALM_MRegCommBox", 2));
    EXPECT_EQ(CommStep, 22);
    EXPECT_EQ(CoilAddr, 46);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(CoilWrites(), (std::vector<std::pair<int, bool>>{{67, false}, {46, true}}));
}

// While a request is pending, further switch clicks must be dropped entirely, with no image change
// and no queued write.
TEST_F(V3238Window, SwitchClickWhileARequestIsPendingChangesNothing) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    sim.line.clearSent();
    // Second click before the scheduler has served the first.
    window->PID_MRegCommBox_Click(0);
    // If this second click were honoured, MReg[64] would go back to true and two writes would
    // follow. The ALM click must leave coil 72 as the module has it.
    window->PID_MRegCommBox_Click(0);
    window->ALM_MRegCommBox_Click(1);
    EXPECT_FALSE(MReg[64]);
    EXPECT_EQ(MReg[72], module->core.coil(72));
    ExpectPicture("Image_k1Out", false);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(CoilWrites(), (std::vector<std::pair<int, bool>>{{64, false}}));
    EXPECT_FALSE(module->core.coil(64));

    // During a download.
    window->CommandSaveDown_Click(1);
    // A download in progress also counts as pending. The click on coil 42 must leave the image
    // alone and add no coil write to the one above.
    ASSERT_NE(CommStep, 0);
    const bool k2 = MReg[42];
    window->PID_MRegCommBox_Click(2);
    EXPECT_EQ(MReg[42], k2);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(CoilWrites().size(), 1U);
}

// A switch write that gets no answer must not be retried. The regular poll then restores the image
// from the module.
TEST_F(V3238Window, UnansweredSwitchWriteIsNotRepeatedAndThePollBringsTheModuleBack) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    ASSERT_FALSE(module->core.coil(68));
    sim.line.clearSent();
    // The module is made silent before the click, so the coil write goes unanswered.
    module->misbehave(testsupport::SimModule::Fault::Silent, 1);
    window->ALM_MRegCommBox_Click(0);
    EXPECT_TRUE(MReg[68]);
    ASSERT_TRUE(UntilIdle());
    // MReg[68] was set true by the click. It goes back to false only once a poll reads the
    // module's unchanged coil.
    ASSERT_TRUE(Advance([] { return !MReg[68]; }));
    // Another two seconds of simulated time give a retry the chance to appear. The write list must
    // still hold the single original write.
    sim.clock.advanceMs(2000);
    EXPECT_EQ(CoilWrites(), (std::vector<std::pair<int, bool>>{{68, true}}));
    EXPECT_FALSE(module->core.coil(68));
    // The picture shows the click until the next full repaint shows the module's state.
    ExpectPicture("Image_ALM_k1Out", true);
    // Selecting an alarm output repaints the diagram from the image, which now holds the module's
    // false.
    window->CommandALM_Click(0);
    ExpectPicture("Image_ALM_k1Out", false);
    EXPECT_FALSE(window->closed());
}

// The outputs are visited out of order (3,1,2,0), so every click really changes the page.
TEST_F(V3238Window, AlarmButtonShowsItsMatrixWithTheBitsOfItsRegister) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    for (int k : {3, 1, 2, 0}) {
        SCOPED_TRACE(testing::Message() << "ALM" << k + 1);
        window->CommandALM_Click(k);
        EXPECT_EQ(ALMChSel, k);
        EXPECT_EQ(Text("Label16", 6), QStringLiteral("CH%1").arg(k + 1));
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Shown("FrameALMset", i), i == k) << i;
        }
        const std::int16_t reg = module->core.reg(50 + k);
        int boxes = 0;
        // Goes through the bound controls rather than the design rows, so the binding itself is
        // checked. Each box of output k reads register 50+k, and its check state equals its bit in
        // that register. The 13 boxes are bits 0, 1 and 4 to 14.
        for (const BoundControl& c : window->Controls()) {
            if (c.family == Family::CheckDx && c.row->inIndex == k) {
                ++boxes;
                EXPECT_EQ(c.tag.address, 50 + k);
                EXPECT_EQ(Checked("CheckDx", c.row->index), ((reg >> c.tag.bit) & 1) != 0)
                    << c.row->tag;
            }
        }
        EXPECT_EQ(boxes, 13);
        // The alarm diagram follows the selected output's coils.
        ExpectPicture("Image_ALM_k1Out", module->core.coil(68 + k));
        ExpectPicture("Image_ALM_k2Out", module->core.coil(44 + k));
    }
}

// Two box clicks and a download must change exactly their two bits of D52. Bits without a box, and
// the other outputs' registers, must keep their values.
TEST_F(V3238Window, SourceBoxChangesOnlyItsOwnBit) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    const std::int16_t d50 = module->core.reg(50);
    // PrepareModule gives D52 = 0x800C | 0x0140 = 0x814C.
    const std::int16_t d52 = module->core.reg(52); // bits 2, 3 and 15 set, which have no box
    window->CommandALM_Click(2);
    // ALM3: "输入温度达到告警值" In2 (bit 9) on, "输入温度达到目标值" In1 (bit 6) off.
    ASSERT_FALSE(Checked("CheckDx", 52));
    ASSERT_TRUE(Checked("CheckDx", 57));
    window->Get<QCheckBox>("CheckDx", 52)->click();
    window->Get<QCheckBox>("CheckDx", 57)->click();
    window->CommandSaveDown_Click(1);
    ASSERT_NE(CommStep, 0);
    ASSERT_TRUE(UntilIdle());
    // 0x814C with bit 9 set and bit 6 cleared gives 0x830C. Bits 2, 3 and 15 survive, so the
    // download merges the boxes into the register rather than rebuilding it from them.
    EXPECT_EQ(static_cast<std::uint16_t>(module->core.reg(52)),
              (static_cast<std::uint16_t>(d52) | 0x0200U) & ~0x0040U);
    EXPECT_EQ(module->core.reg(50), d50);
}

TEST_F(V3238Window, ChannelButtonShowsThatChannelsBoxesAndDiagram) {
    Open("V3238T");
    const int firstBoxes[] = {22, 26, 30, 34, 38, 42};
    // Right after the load: CH1's page.
    for (int box : firstBoxes) {
        EXPECT_TRUE(Shown("TextDReg", box)) << box;
        EXPECT_FALSE(Shown("TextDReg", box + 1)) << box + 1;
    }
    EXPECT_EQ(Text("Label16", 5), QStringLiteral("CH1"));
    ASSERT_TRUE(UntilReady());

    window->KwSetCHsel_Click(1);
    EXPECT_EQ(PIDChSel, 1);
    EXPECT_EQ(Text("Label16", 5), QStringLiteral("CH2"));
    for (int box : firstBoxes) {
        EXPECT_FALSE(Shown("TextDReg", box)) << box;
        EXPECT_TRUE(Shown("TextDReg", box + 1)) << box + 1;
    }
    // 160 is the value PrepareModule put in D21, CH2's register for this box pair.
    EXPECT_EQ(Text("TextDReg", 23), QStringLiteral("160"));
    ExpectPicture("Image_k1Out", module->core.coil(65));
    ExpectPicture("Image_Sel", module->core.coil(67));
    ExpectPicture("Image_k2Out", module->core.coil(43));

    // Both pages go down with a Download, whichever is shown.
    window->Get<QLineEdit>("TextDReg", 23)->setText(QStringLiteral("165"));
    // The page change repaints the boxes from the image, which discards the unsent 165. The 155
    // typed after it survives.
    window->KwSetCHsel_Click(0);
    window->Get<QLineEdit>("TextDReg", 22)->setText(QStringLiteral("155"));
    window->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(module->core.reg(20), 155);
    EXPECT_EQ(module->core.reg(21), 160); // the CH2 edit was dropped by the page change
}

// Each of these actions repaints the boxes from the image, so text typed but not downloaded is
// lost. None of them may write registers.
TEST_F(V3238Window, PageOrSwitchClickBringsTheImageBackOverUnsentEdits) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    const struct {
        const char* what;
        std::function<void(V3238&)> act;
        int coilWrites;
    } cases[] = {
        {"CH2", [](V3238& w) { w.KwSetCHsel_Click(1); }, 0},
        {"CH1 again", [](V3238& w) { w.KwSetCHsel_Click(0); }, 0},
        {"ALM2", [](V3238& w) { w.CommandALM_Click(1); }, 0},
        {"switch", [](V3238& w) { w.ALM_MRegCommBox_Click(2); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->KwSetCHsel_Click(0);
        sim.line.clearSent();
        window->Get<QLineEdit>("TextDReg", 22)->setText(QStringLiteral("999"));
        window->Get<QLineEdit>("TextDReg", 14)->setText(QStringLiteral("1"));
        c.act(*window);
        EXPECT_EQ(Text("TextDReg", 22), QStringLiteral("150"));
        EXPECT_EQ(Text("TextDReg", 14), QStringLiteral("300"));
        ASSERT_TRUE(UntilIdle());
        sim.clock.advanceMs(1000);
        EXPECT_EQ(MultipleWrites(sim.line), 0);
        // Only the switch case writes anything, and that is its single coil.
        EXPECT_EQ(static_cast<int>(CoilWrites().size()), c.coilWrites);
        EXPECT_EQ(module->core.reg(20), 150);
    }
}

// The model and the search row name decide whether the alarm groups are shown. They also decide
// which input list is filled and whether the cold-junction controls are enabled.
TEST_F(V3238Window, ModelDecidesAlarmGroupsInputListAndColdJunction) {
    const struct {
        const char* model;
        const char* rowName;
        bool alarms;
        bool rtd;
    } cases[] = {
        {"V3238T", nullptr, true, false},   {"V3238R", nullptr, true, true},
        {"V3338T", nullptr, false, false},  {"V3338T", "V3338t", true, false},
        {"V3338T", "V3338T ", true, false},
    };
    // In these cases the alarms are hidden only when the row name is exactly V3338T. A row name
    // differing only in case or by a trailing space keeps them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowName != nullptr ? c.rowName : c.model);
        TearDown();
        SetUp();
        Open(c.model, c.rowName);
        ASSERT_TRUE(UntilReady());
        EXPECT_EQ(window->alarmsHidden(), !c.alarms);
        EXPECT_EQ(Shown("Frame11"), c.alarms);
        EXPECT_EQ(Shown("Frame_ALM_Out"), c.alarms);
        for (int i = 5; i <= 8; ++i) {
            EXPECT_EQ(Shown("CheckMReg", i), c.alarms) << i;
        }
        EXPECT_TRUE(Shown("CheckMReg", 11));
        EXPECT_TRUE(Shown("CheckMReg", 12));
        EXPECT_TRUE(Shown("Frame_Out"));

        // The input list is checked only when the row name equals the model.
        if (c.rowName == nullptr) {
            auto* list = window->Get<QComboBox>("ComboxDInType", 0);
            QStringList entries;
            for (int i = 0; i < list->count(); ++i) {
                entries << list->itemText(i);
            }
            EXPECT_EQ(entries, c.rtd ? InTypeRTD2() : InTypeTC());
            EXPECT_GE(list->currentIndex(), 0);
        }
        for (const auto& [array, index] :
             std::initializer_list<std::pair<const char*, int>>{{"Frame2", -1},
                                                                {"CheckMReg", 21},
                                                                {"Label3", 0},
                                                                {"Label3", 1},
                                                                {"TextDReg", 13}}) {
            // The RTD model disables these controls, and the thermocouple models enable them.
            // TextDReg 46 is disabled for every model.
            EXPECT_EQ(W(array, index)->isEnabled(), !c.rtd) << array << index;
        }
        EXPECT_FALSE(W("TextDReg", 46)->isEnabled());
    }
}

// The images still hold the previous module's registers when a window opens: an input type
// the list cannot show must not leave that module's entry on show, nor be written over.
TEST_F(V3238Window, InputTypeListThatCannotShowItsCodeShowsNothingAndKeepsTheCode) {
    // The list's entries depend on the model, and the image may still hold the previous module's
    // D34. In both cases the module's own code has no entry.
    const struct Case {
        const char* model;
        std::int16_t previous; // D34 as the previous module left it in the image
        std::int16_t code;
    } cases[] = {
        {"V3238R", 32, 0}, // the previous module showed the Ω entry
        {"V3238T", 0, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        TearDown();
        SetUp();
        AddModule(c.model);
        module->core.setReg(34, c.code);
        DReg[34] = c.previous;
        OpenWindow(c.model);
        ASSERT_TRUE(UntilReady());
        auto* list = window->Get<QComboBox>("ComboxDInType", 0);
        // The list must show no entry and be disabled, rather than showing the entry left by the
        // previous module.
        EXPECT_EQ(list->currentIndex(), -1);
        EXPECT_FALSE(list->isEnabled());
        const auto from = sim.line.sent().size();
        window->CommandSaveDown_Click(1);
        ASSERT_EQ(CommStep, 1);
        ASSERT_TRUE(UntilIdle());
        EXPECT_TRUE(sim.boxes.shown.empty());
        // Only frames sent after `from` are searched. The download must write the module's own
        // code back, without any message box.
        EXPECT_EQ(WrittenRegister(34, from), c.code);
        EXPECT_EQ(module->core.reg(34), c.code);
    }
}

// The V3338T hides its alarm groups, yet its download still writes D50 to D53 and coils 68 to 75.
// These must reach the module with the values it already had.
TEST_F(V3238Window, V3338TWritesItsHiddenAlarmSettingsBackUnchanged) {
    Open("V3338T");
    ASSERT_TRUE(UntilReady());
    std::array<std::int16_t, 4> sources{};
    std::array<bool, 8> coils{};
    for (int k = 0; k < 4; ++k) {
        sources[k] = module->core.reg(50 + k);
    }
    for (int k = 0; k < 8; ++k) {
        coils[k] = module->core.coil(68 + k);
    }
    sim.line.clearSent();
    window->Get<QLineEdit>("TextDReg", 18)->setText(QStringLiteral("500"));
    window->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(module->core.reg(42), 500);
    // This proves that the download actually went out as block writes. Without it, the unchanged
    // values below would prove nothing.
    EXPECT_GT(MultipleWrites(sim.line), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(module->core.reg(50 + k), sources[k]) << k;
    }
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(module->core.coil(68 + k), coils[k]) << k;
    }
    EXPECT_FALSE(Shown("Frame_ALM_Out"));
}

// Both diagrams stay hidden until the tick counter ReadCycles reaches 2. Each 100 ms tick is
// checked, up to 300 ticks (30 s simulated).
TEST_F(V3238Window, DiagramsAppearOnlyAfterTwoReadCycles) {
    Open("V3238T");
    EXPECT_FALSE(Shown("Frame_Out"));
    EXPECT_FALSE(Shown("Frame_ALM_Out"));
    int ticks = 0;
    while (!Shown("Frame_Out") && ticks < 300) {
        EXPECT_FALSE(Shown("Frame_ALM_Out"));
        sim.clock.advanceMs(100);
        ++ticks;
        if (ReadCycles < 2) {
            EXPECT_FALSE(Shown("Frame_Out")) << "tick " << ticks;
        }
    }
    EXPECT_TRUE(Shown("Frame_Out"));
    EXPECT_TRUE(Shown("Frame_ALM_Out"));
    EXPECT_GE(ReadCycles, 2);

    // The end of an auto-tune run starts the filling again: both diagrams go until it ends.
    module->core.setCoil(41, true);
    ASSERT_TRUE(Advance([] { return MReg[41]; }));
    module->core.setCoil(41, false);
    ASSERT_TRUE(Advance([this] { return !Shown("Frame_Out"); }));
    EXPECT_FALSE(Shown("Frame_ALM_Out"));
    EXPECT_LT(ReadCycles, 2);
    ASSERT_TRUE(UntilReady());
    EXPECT_TRUE(Shown("Frame_ALM_Out"));
}

// A coil the module changes on its own reaches the image, but the picture waits for a full repaint
// such as a channel click.
TEST_F(V3238Window, CoilTheModuleChangesKeepsItsPictureUntilTheNextFullRepaint) {
    Open("V3238T");
    ASSERT_TRUE(UntilReady());
    ExpectPicture("Image_k1Out", true);
    module->core.setCoil(64, false);
    ASSERT_TRUE(Advance([] { return !MReg[64]; }));
    sim.clock.advanceMs(500);
    ExpectPicture("Image_k1Out", true);
    window->KwSetCHsel_Click(0);
    ExpectPicture("Image_k1Out", false);
}

// An Open shows the file's output configuration in the diagrams; the next Download writes
// that configuration, unless a switch click or another full repaint has dropped it.
TEST_F(V3238Window, OpenedSwitchSettingsGoDownWithTheNextDownload) {
    // Each case starts a fresh window. It saves a file, edits coils 64 and 70 to False, opens the
    // file, and then optionally acts before downloading.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v3238.ini"));
    const struct {
        const char* what;
        std::function<void(V3238&)> between;
        bool fileWins;
    } cases[] = {
        {"download at once", [](V3238&) {}, true},
        {"switch click first", [](V3238& w) { w.PID_MRegCommBox_Click(2); }, false},
        {"ALM button first", [](V3238& w) { w.CommandALM_Click(0); }, false},
    };
    // fileWins says whether the download writes the file's False or the module keeps its true.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Open("V3238T");
        ASSERT_TRUE(UntilReady());
        // A file whose enable coils of CH1 and ALM3 are off while the module has them on.
        sim.fileDialogs.answers = {file};
        window->CommandSaveDown_Click(0);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        text.replace("[M00064]:True", "[M00064]:False").replace("[M00070]:True", "[M00070]:False");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();

        sim.fileDialogs.answers = {file};
        window->CommandSaveDown_Click(2);
        // Right after the Open, the CH1 enable picture shows the file's OFF.
        ExpectPicture("Image_k1Out", false);
        // Polls bring the module's values back into the image meanwhile.
        ASSERT_TRUE(Advance([] { return MReg[64]; }));
        // The poll has put true back into MReg[64], but the picture still shows the opened state.
        ExpectPicture("Image_k1Out", false);

        c.between(*window);
        ASSERT_TRUE(UntilIdle());
        window->CommandSaveDown_Click(1);
        ASSERT_NE(CommStep, 0);
        ASSERT_TRUE(UntilIdle());
        // A switch click or an ALM page change between the Open and the download leaves both coils
        // as the module had them.
        EXPECT_EQ(module->core.coil(64), !c.fileWins);
        EXPECT_EQ(module->core.coil(70), !c.fileWins);
    }
}

// Language 2 shows the same captions as language 0. The captions checked last are the same in
// every language.
TEST_F(V3238Window, CaptionsFollowTheLanguage) {
    const struct {
        std::int16_t language;
        const char* frame1;
        const char* exStart;
    } cases[] = {
        {0, "模块基本配置", "外控启动(掉电不保持)"},
        {1, "Basic module configuration", "Ex Start(Power off reset)"},
        {2, "模块基本配置", "外控启动(掉电不保持)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TearDown();
        SetUp();
        Language = c.language;
        Open("V3238T");
        EXPECT_EQ(window->Get<QGroupBox>("Frame1")->title(), QString::fromUtf8(c.frame1));
        EXPECT_EQ(Text("Label12", 3), QString::fromUtf8(c.exStart));
        EXPECT_EQ(Text("Label12", 0), QString::fromUtf8(c.exStart));
        // Kept as designed in both languages.
        EXPECT_EQ(window->Get<QGroupBox>("Frame14")->title(), QStringLiteral("温度告警值(℃)"));
        EXPECT_EQ(Text("Label20", 0), QStringLiteral("In1    In2"));
        EXPECT_EQ(Text("CommandALM", 3), QStringLiteral("ALM4"));
    }
}

// In the program's fonts, for every model and language, no frame's border or caption runs
// through or touches the text inside it, on any of the window's pages; frames' lines meet in
// step, and no frame covers a box's border.
TEST_F(V3238Window, FramesKeepClearOfTextAndBoxesAndMeetInStep) {
    // The program's fonts are loaded for the whole test, so text widths match what users see.
    const testsupport::ProgramFonts fonts;
    for (const char* model : {"V3238T", "V3238R", "V3338T"}) {
        for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
            SCOPED_TRACE(testing::Message() << model << " language " << language);
            TearDown();
            SetUp();
            Language = language;
            Open(model);
            ASSERT_TRUE(UntilReady());
            // Shown::Ever is passed, so the check runs for every page the window has shown and not
            // only the current one.
            EXPECT_EQ(testsupport::DrawingFaults(*window, testsupport::Shown::Ever), QStringList());
        }
    }
    // Language is shared state. It is set back so that later tests in this process start in
    // language 0.
    Language = 0;
}

} // namespace
} // namespace ktrf

// The K4210 window on a simulated module: pages that only show and hide, switches that are
// pending edits or written at once, the per-channel input types and the tick's rule for them.

#include "K4210Fixture.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>

namespace ktrf::k4210test {
namespace {

constexpr std::array<int, 6> kPageBoxes{22, 26, 30, 34, 38, 42};

// A pending output-switch edit by its picture: hidden = on.
bool PictureOn(K4210* w, int element) {
    return w->Control("ImageMReg", element)->isHidden();
}

TEST_F(K4210Test, OpensOnTheFirstChannelAndAlarmPagesWithTheInputFrameHidden) {
    AddModule();
    K4210* w = Open();
    ASSERT_NE(w, nullptr);
    for (int ch = 0; ch < 4; ++ch) {
        for (int first : kPageBoxes) {
            EXPECT_EQ(Shown("TextDReg", first + ch), ch == 0) << "box " << first + ch;
        }
        EXPECT_EQ(Shown("FrameOut", ch), ch == 0) << "diagram " << ch;
    }
    EXPECT_TRUE(Shown("FrameALMset", 0));
    EXPECT_FALSE(Shown("FrameALMset", 1));
    EXPECT_TRUE(Shown("Frame16") == false);

    // Both alarm diagrams are there at start; the ALM1 one is the one in front.
    QWidget* alm1 = C("FrameALM", 0);
    QWidget* frame5 = C("Frame5");
    const QPoint middle = alm1->geometry().center();
    QWidget* top = frame5->childAt(middle);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top == alm1 || alm1->isAncestorOf(top));
}

TEST_F(K4210Test, EachChannelButtonShowsItsOwnPageOnly) {
    AddModule();
    K4210* w = Open();
    ASSERT_NE(w, nullptr);
    for (int pick : {2, 1, 3, 3, 0}) {
        w->Get<QPushButton>("KwSetCHsel", pick)->click();
        for (int ch = 0; ch < 4; ++ch) {
            for (int first : kPageBoxes) {
                EXPECT_EQ(Shown("TextDReg", first + ch), ch == pick)
                    << "CH" << pick + 1 << ": box " << first + ch;
            }
            EXPECT_EQ(Shown("FrameOut", ch), ch == pick) << "CH" << pick + 1 << ": diagram " << ch;
        }
    }
}

TEST_F(K4210Test, EachAlarmButtonShowsItsMatrixAndDiagram) {
    AddModule();
    K4210* w = Open();
    ASSERT_NE(w, nullptr);
    for (int pick : {1, 0, 1}) {
        w->Get<QPushButton>("CommandALM", pick)->click();
        for (int a = 0; a < 2; ++a) {
            EXPECT_EQ(Shown("FrameALMset", a), a == pick) << "ALM" << pick + 1;
            EXPECT_EQ(Shown("FrameALM", a), a == pick) << "ALM" << pick + 1;
        }
    }
}

TEST_F(K4210Test, TypedTextSurvivesPagesAndSwitchesAndADownloadSendsIt) {
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    Box(22)->setText(QStringLiteral("345")); // SV1 of CH1
    Box(33)->setText(QStringLiteral("77"));  // P of CH4, on a hidden page

    w->KwSetCHsel_Click(1);
    w->KwSetCHsel_Click(0);
    w->CommandALM_Click(1);
    w->ImageMRegCommBox_Click(5); // a pending switch
    w->ImageMRegCommBox_Click(5); // and back
    Tick(5);
    EXPECT_EQ(Box(22)->text(), QStringLiteral("345"));
    EXPECT_EQ(Box(33)->text(), QStringLiteral("77"));

    w->Get<QPushButton>("CommandSaveDown", 1)->click();
    ASSERT_EQ(CommStep, 1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(m.core.reg(20), 345);
    EXPECT_EQ(m.core.reg(35), 77);
    EXPECT_TRUE(sim.boxes.shown.empty());
}

TEST_F(K4210Test, OutputSwitchClicksArePendingEditsThatOnlyADownloadWrites) {
    struct Case {
        int element;
        int coil;
        int clicks;
        bool written;
    };
    const Case cases[] = {
        {5, 65, 1, true},   // CH2 output enable
        {5, 65, 2, false},  // clicked back before the Download
        {2, 68, 1, true},   // CH1 change-over
        {15, 73, 1, true},  // ALM2 output enable
        {13, 75, 3, true},  // ALM1 change-over, odd number of clicks
        {17, 76, 2, false}, // ALM2 change-over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "element " << c.element << ", " << c.clicks << " clicks");
        TearDown();
        SetUp();
        auto& m = AddModule();
        K4210* w = OpenReady();
        ASSERT_NE(w, nullptr);
        const auto before = sim.line.sent().size();
        for (int i = 0; i < c.clicks; ++i) {
            w->ImageMRegCommBox_Click(c.element);
        }
        EXPECT_EQ(PictureOn(w, c.element), c.written);
        EXPECT_EQ(CommStep, 0);
        EXPECT_FALSE(MReg[static_cast<std::size_t>(c.coil)]);
        Tick(10);
        EXPECT_TRUE(Sent(5, before).empty());
        EXPECT_TRUE(Sent(15, before).empty());
        EXPECT_FALSE(m.core.coil(c.coil));
        EXPECT_EQ(PictureOn(w, c.element), c.written) << "a tick repainted the picture";

        w->CommandSaveDown_Click(1);
        ASSERT_TRUE(UntilIdle());
        EXPECT_EQ(m.core.coil(c.coil), c.written);
    }
}

TEST_F(K4210Test, EverySwitchTakesItsClickThroughItsArea) {
    AddModule();
    K4210* w = Open();
    ASSERT_NE(w, nullptr);
    for (int e = 0; e < 18; ++e) {
        QWidget* area = C("ImageMRegCommBox", e);
        QWidget* picture = C("ImageMReg", e);
        ASSERT_EQ(area->parentWidget(), picture->parentWidget()) << "element " << e;
        EXPECT_EQ(area->geometry(), picture->geometry()) << "element " << e;
        // The area lies over the picture, so a mouse click reaches the handler.
        EXPECT_EQ(area->parentWidget()->childAt(area->geometry().center()), area)
            << "element " << e;
    }
    // A real click on CH3's output-enable area turns its picture.
    QWidget* area = C("ImageMRegCommBox", 8);
    w->KwSetCHsel_Click(2);
    testsupport::MouseClick(area, area->rect().center());
    EXPECT_TRUE(PictureOn(w, 8));
}

TEST_F(K4210Test, ExternalStartSwitchesAreWrittenAtOnce) {
    struct Case {
        int element;
        int coil;
    };
    const Case cases[] = {{1, 44}, {4, 45}, {7, 46}, {10, 47}, {12, 48}, {16, 49}};
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element);
        ASSERT_FALSE(MReg[static_cast<std::size_t>(c.coil)]);
        const auto before = sim.line.sent().size();
        w->ImageMRegCommBox_Click(c.element);
        EXPECT_TRUE(PictureOn(w, c.element));
        EXPECT_TRUE(MReg[static_cast<std::size_t>(c.coil)]);
        EXPECT_EQ(CoilAddr, c.coil);
        EXPECT_TRUE(CoilValue);
        EXPECT_EQ(CommStep, 20);
        ASSERT_TRUE(UntilIdle());
        const auto writes = Sent(5, before);
        ASSERT_EQ(writes.size(), 1u);
        const char expected[] = {0, static_cast<char>(c.coil), static_cast<char>(0xFF), 0};
        EXPECT_EQ(writes[0].mid(2, 4), QByteArray(expected, 4));
        EXPECT_TRUE(m.core.coil(c.coil));
    }
}

TEST_F(K4210Test, ASecondExternalStartClickWhileTheFirstIsPendingOnlyTurnsThePicture) {
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    const auto before = sim.line.sent().size();
    w->ImageMRegCommBox_Click(16);
    w->ImageMRegCommBox_Click(16);
    EXPECT_FALSE(PictureOn(w, 16));
    EXPECT_TRUE(MReg[49]);
    EXPECT_EQ(CoilAddr, 49);
    EXPECT_TRUE(CoilValue);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(Sent(5, before).size(), 1u);
    EXPECT_TRUE(m.core.coil(49));
    Tick(20);
    // Picture and module disagree until the next full repaint.
    EXPECT_FALSE(PictureOn(w, 16));
    EXPECT_TRUE(MReg[49]);

    // The next click goes by the coil image, not by the picture: it switches the coil off
    // while the picture turns to on.
    w->ImageMRegCommBox_Click(16);
    EXPECT_TRUE(PictureOn(w, 16));
    EXPECT_FALSE(MReg[49]);
    EXPECT_FALSE(CoilValue);
    ASSERT_TRUE(UntilIdle());
    EXPECT_FALSE(m.core.coil(49));
}

TEST_F(K4210Test, AnExternalStartClickWhileAnAutoTuneIsPendingSendsNothing) {
    AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    w->CommandAT_Click(2);
    ASSERT_EQ(CommStep, 12);
    w->ImageMRegCommBox_Click(4);
    EXPECT_TRUE(PictureOn(w, 4));
    EXPECT_FALSE(MReg[45]);
    EXPECT_EQ(CoilAddr, 42);
    EXPECT_EQ(CommStep, 12);
}

TEST_F(K4210Test, PerChannelInputTypesFollowTheModuleWideList) {
    struct Case {
        const char* model;
        std::int16_t version;
        std::int16_t moduleType; // D48
        bool separate;           // Command3 enabled
        int entries;             // module-wide list
    };
    const Case cases[] = {
        {"K4210T", 226, 48, true, 10}, {"K4210T", 226, 2, false, 10}, {"K4210T", 225, 48, false, 9},
        {"K4210R", 300, 48, false, 4}, {"K4210R", 300, 34, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.version << " D48 " << c.moduleType);
        TearDown();
        SetUp();
        AddModule(c.model, c.version).core.setReg(48, c.moduleType);
        K4210* w = OpenReady();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(InType(0)->count(), c.entries);
        EXPECT_EQ(C("Command3")->isEnabled(), c.separate);
        w->Command3_Click();
        Tick();
        EXPECT_EQ(Shown("Frame16"), c.separate);
        if (c.separate) {
            // The frame lies in front of the frames it covers.
            QWidget* frame16 = C("Frame16");
            QWidget* top = w->childAt(C("Frame4")->geometry().center());
            EXPECT_TRUE(top == frame16 || frame16->isAncestorOf(top));
            w->Command4_Click();
            EXPECT_FALSE(Shown("Frame16"));
            w->Command3_Click();
            // The user picks another module-wide input type: gone at the next tick.
            InType(0)->setCurrentIndex(3);
            EXPECT_TRUE(Shown("Frame16"));
            Tick();
            EXPECT_FALSE(Shown("Frame16"));
            EXPECT_FALSE(C("Command3")->isEnabled());
        }
    }
}

TEST_F(K4210Test, PerChannelListsShowTheirCodesAndDownloadThem) {
    for (const char* model : {"K4210T", "K4210R"}) {
        SCOPED_TRACE(model);
        TearDown();
        SetUp();
        const bool rtd = QByteArray(model).endsWith('R');
        auto& m = AddModule(model, 226);
        // TC: 1 (K, older code) shows as entry 3 and is stored as 2; RTD: 33 -> entry 1 -> 34.
        m.core.setReg(83, rtd ? 33 : 1);
        m.core.setReg(84, rtd ? 35 : 10);
        K4210* w = OpenReady();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(InType(1)->count(), rtd ? 4 : 9);
        EXPECT_EQ(InType(2)->currentIndex(), rtd ? 1 : 3);
        EXPECT_EQ(InType(3)->currentIndex(), rtd ? 3 : 8);
        InType(4)->setCurrentIndex(rtd ? 2 : 6);
        w->CommandSaveDown_Click(1);
        ASSERT_TRUE(UntilIdle());
        EXPECT_TRUE(sim.boxes.shown.empty());
        EXPECT_EQ(m.core.reg(82), rtd ? 34 : 2);
        EXPECT_EQ(m.core.reg(83), rtd ? 34 : 2);
        EXPECT_EQ(m.core.reg(84), rtd ? 35 : 10);
        EXPECT_EQ(m.core.reg(85), rtd ? 36 : 8);
    }
}

TEST_F(K4210Test, AChannelListThatCannotShowItsCodeShowsNothingAndKeepsTheCode) {
    // A K4210T below 2.26 whose channel registers hold the per-channel code, which no
    // channel list has: nothing to pick, nothing to block Save and Download with.
    auto& m = AddModule("K4210T", 225);
    m.core.setReg(82, 48);
    m.core.setReg(84, 11);
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(InType(1)->currentIndex(), -1);
    EXPECT_EQ(InType(3)->currentIndex(), -1);
    EXPECT_EQ(InType(2)->currentIndex(), 3);
    w->CommandSaveDown_Click(1);
    ASSERT_EQ(CommStep, 1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_TRUE(sim.boxes.shown.empty());
    EXPECT_EQ(m.core.reg(82), 48);
    EXPECT_EQ(m.core.reg(84), 11);
    EXPECT_EQ(m.core.reg(83), 2);

    // A later full repaint with a code the list has brings the list back; one it lacks never
    // leaves the previous entry on show.
    m.core.setReg(82, 4);
    m.core.setReg(83, 48);
    ReadCycles = 0; // as the end of an auto-tune run does
    ASSERT_TRUE(UntilReady());
    Tick();
    EXPECT_EQ(InType(1)->currentIndex(), 4);
    EXPECT_TRUE(InType(1)->isEnabled());
    EXPECT_EQ(InType(2)->currentIndex(), -1);
}

// The module-wide list follows the channel lists' rule: a code it cannot show leaves it
// without a selection (not the entry that showed the zero image while filling) and aside,
// and a Download writes the code back as read.
TEST_F(K4210Test, ModuleWideListThatCannotShowItsCodeShowsNothingAndKeepsTheCode) {
    const struct Case {
        const char* model;
        std::int16_t version;
        std::int16_t code;  // D48
        std::int16_t shown; // a code the list has, and its entry
        int entry;
    } cases[] = {
        {"K4210T", 225, 48, 2, 3}, // the per-channel code, before the per-channel entry
        {"K4210T", 226, 11, 48, 9},
        {"K4210R", 226, 2, 34, 1}, // a thermocouple code on an RTD module
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.version << " D48 " << c.code);
        TearDown();
        SetUp();
        auto& m = AddModule(c.model, c.version);
        m.core.setReg(48, c.code);
        K4210* w = OpenReady();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(InType(0)->currentIndex(), -1);
        EXPECT_FALSE(InType(0)->isEnabled());
        const auto from = sim.line.sent().size();
        w->CommandSaveDown_Click(1);
        ASSERT_EQ(CommStep, 1);
        ASSERT_TRUE(UntilIdle());
        EXPECT_TRUE(sim.boxes.shown.empty());
        EXPECT_EQ(WrittenRegister(48, from), c.code);
        EXPECT_EQ(m.core.reg(48), c.code);

        // A full repaint with a code the list has brings it back.
        m.core.setReg(48, c.shown);
        ReadCycles = 0; // as the end of an auto-tune run does
        ASSERT_TRUE(UntilReady());
        Tick();
        EXPECT_EQ(InType(0)->currentIndex(), c.entry);
        EXPECT_TRUE(InType(0)->isEnabled());
    }
}

TEST_F(K4210Test, RtdModelHasNoColdJunctionGroupAndPolls) {
    AddModule("K4210R", 226);
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    for (const auto& [array, index] :
         std::initializer_list<std::pair<const char*, int>>{{"Frame2", -1},
                                                            {"CheckMReg", 21},
                                                            {"Label3", 0},
                                                            {"Label3", 1},
                                                            {"TextDReg", 46},
                                                            {"TextDReg", 13}}) {
        EXPECT_FALSE(C(array, index)->isEnabled()) << array << "(" << index << ")";
    }
    EXPECT_EQ(InType(0)->itemText(1), InTypeRTD2().at(1));
    EXPECT_EQ(InType(0)->currentIndex(), 1);
    EXPECT_EQ(Box(1)->text(), QStringLiteral("202"));
}

TEST_F(K4210Test, ADownloadWithANewStationIsRefusedAndTheProgramGoesOn) {
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    Box(0)->setText(QStringLiteral("7"));
    const auto before = sim.line.sent().size();
    w->CommandSaveDown_Click(1);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("无法设置该型号通信参数"));
    EXPECT_EQ(CommStep, 0);
    EXPECT_FALSE(SetCommReq);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("1"));
    EXPECT_EQ(sim.programEnd.endCalls, 0);
    Tick(10);
    EXPECT_TRUE(Sent(16, before).empty());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(w->closed());
    EXPECT_EQ(m.core.station(), 1);
}

TEST_F(K4210Test, CaptionsByLanguageWhileTipsAndSharedCaptionsStay) {
    struct Case {
        std::int16_t language;
        const char* frame1;
        const char* enable;
    };
    const Case cases[] = {
        {0, "模块基本配置", "输出使能"},
        {1, "Basic module configuration", "Enable"},
        {2, "模块基本配置", "输出使能"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        TearDown();
        SetUp();
        Language = c.language;
        AddModule();
        K4210* w = Open();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Get<QGroupBox>("Frame1")->title(), QString::fromUtf8(c.frame1));
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(w->Get<QLabel>("Label12", n * 3)->text(), QString::fromUtf8(c.enable));
        }
        EXPECT_EQ(w->Get<QLabel>("Label11", 0)->text(), QStringLiteral("SV1(℃):"));
        EXPECT_EQ(w->Get<QLabel>("Label20", 1)->text(), QStringLiteral("CH1 CH2 CH3 CH4"));
        EXPECT_EQ(w->Get<QCheckBox>("CheckMReg", 0)->text(), QStringLiteral("EEPROM Err"));
        for (int e = 0; e < 18; ++e) {
            const bool plain = K4210::ExternalStartCoil(e).has_value();
            EXPECT_EQ(C("ImageMRegCommBox", e)->toolTip(),
                      plain ? QStringLiteral("一般寄存器,每通道单独可设")
                            : QStringLiteral("掉电保持型寄存器,每通道单独可设"))
                << "element " << e;
        }
    }
}

TEST_F(K4210Test, SaveOpenAndDownloadCarryTypedValuesAndPendingSwitches) {
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    const QString file = sim.programDir.path() + QStringLiteral("/k4210.ini");
    Box(22)->setText(QStringLiteral("150"));
    w->ImageMRegCommBox_Click(5); // CH2 output enable on, pending
    sim.fileDialogs.answers = {file};
    w->CommandSaveDown_Click(0);
    ASSERT_TRUE(sim.boxes.shown.empty());
    // Save ends no pending edit: the picture keeps it.
    EXPECT_TRUE(PictureOn(w, 5));

    Box(22)->setText(QStringLiteral("99"));
    w->ImageMRegCommBox_Click(5);
    Tick(20);
    sim.fileDialogs.answers = {file};
    w->CommandSaveDown_Click(2);
    ASSERT_TRUE(sim.boxes.shown.empty());
    EXPECT_EQ(Box(22)->text(), QStringLiteral("150"));
    EXPECT_TRUE(PictureOn(w, 5));
    Tick(20); // polls bring the module's values into the images meanwhile

    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(m.core.reg(20), 150);
    EXPECT_TRUE(m.core.coil(65));
}

TEST_F(K4210Test, BadDayNoNumberOnAHiddenPageAndAModuleThatFallsSilent) {
    auto& m = AddModule();
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    search->hide();

    // Text that is no number, typed on a page the user has since left: Save refuses.
    Box(27)->setText(QStringLiteral("12a")); // SV2 of CH2
    sim.fileDialogs.answers = {sim.programDir.path() + QStringLiteral("/k.ini")};
    w->CommandSaveDown_Click(0);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("存在非法设定字符或者超过允许的上下限!   "));
    EXPECT_TRUE(sim.fileDialogs.asked.empty());

    // The module goes silent: the window closes itself within about five seconds, without a
    // message, and the search window comes back.
    m.misbehave(testsupport::SimModule::Fault::Silent);
    ASSERT_TRUE(AdvanceUntil([this] { return !window || window->closed(); }, 6'000));
    EXPECT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_TRUE(search->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace ktrf::k4210test

// Painting the bound controls from the register images and collecting them back, family by
// family, on a small window built from a design table.

#include "panels/PanelBinding.h"

#include "TestDesign.h"
#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelForm.h"
#include "platform/sim/SimPlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace ktrf {
namespace {

// Module 0 is named V3238T before the form is built, and its input-type list is filled so
// ComboxDInType has entries to select when painting.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ModuleName[0] = QStringLiteral("V3238T");
        form = std::make_unique<PanelForm>(testdesign::kDesign);
        FillInType(InType(), ModuleName[0]);
    }

    // The accessors look controls up by their design array name and index; Option picks the on or
    // the off button of the radio pair.
    QLineEdit* Box(int i) const { return form->Get<QLineEdit>("TextDReg", i); }
    QCheckBox* Check(std::string_view array, int i) const { return form->Get<QCheckBox>(array, i); }
    QComboBox* Baud() const { return form->Get<QComboBox>("ComboxD", 1); }
    QComboBox* InType() const { return form->Get<QComboBox>("ComboxDInType", 0); }
    QWidget* Pic(std::string_view array) const { return form->Control(array, 0); }
    QRadioButton* Option(bool on) const {
        return form->Get<QRadioButton>(on ? "OptionMRegOn" : "OptionMRegOff", 0);
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<PanelForm> form;
};

// Box(1) shows DReg[10] over a scale of 10 and drops a zero fraction: 253 gives 25.3, 250 gives
// 25, -32768 gives -3276.8. Box(3) shows DReg[21] unscaled and is painted only with AllCtrl true.
TEST_F(Binding, TextBoxShowsRegisterOverItsScale) {
    const struct {
        std::int16_t raw;
        const char* shown;
    } cases[] = {{253, "25.3"}, {250, "25"}, {-45, "-4.5"}, {0, "0"}, {-32768, "-3276.8"}};
    for (const auto& c : cases) {
        DReg[10] = c.raw;
        RegToForm(*form, false);
        EXPECT_EQ(Box(1)->text(), QString::fromLatin1(c.shown)) << c.raw;
    }
    DReg[21] = -32768;
    RegToForm(*form, true);
    EXPECT_EQ(Box(3)->text(), QStringLiteral("-32768"));
}

// Halves round to even after scaling: 25.35 becomes 253.5, stored as 254; 25.25 becomes 252.5,
// stored as 252; 0.45 gives 4; -4.5 unscaled gives -4, 12.5 gives 12 and 13.5 gives 14.
// Surrounding spaces are ignored.
TEST_F(Binding, TypedNumbersAreScaledAndRoundedHalfToEven) {
    const struct {
        const char* typed;
        std::int16_t stored57; // [Dot]10
        std::int16_t stored21; // no scale
    } cases[] = {
        {"25.35", 254, 25}, {"25.25", 252, 25}, {"0.15", 2, 0},    {"0.45", 4, 0},
        {"-4.5", -45, -4},  {"12.5", 125, 12},  {"13.5", 135, 14}, {" 7 ", 70, 7},
    };
    for (const auto& c : cases) {
        Box(2)->setText(QString::fromLatin1(c.typed));
        Box(3)->setText(QString::fromLatin1(c.typed));
        FormToReg(*form);
        EXPECT_EQ(DReg[57], c.stored57) << c.typed;
        EXPECT_EQ(DReg[21], c.stored21) << c.typed;
    }
}

// Empty text, letters, a comma decimal, an exponent and values outside int16 are all rejected
// without touching the register. Box(2) is kept at 3276.8, which scales to 32768, one past the
// int16 maximum.
TEST_F(Binding, TextThatCannotBeStoredLeavesTheRegister) {
    DReg[21] = 11;
    DReg[57] = 22;
    for (const char* typed : {"", "abc", "1,5", "32768", "-32769", "1e3"}) {
        Box(3)->setText(QString::fromLatin1(typed));
        Box(2)->setText(QStringLiteral("3276.8")); // 32768 once scaled
        FormToReg(*form);
        EXPECT_EQ(DReg[21], 11) << typed;
        EXPECT_EQ(DReg[57], 22) << typed;
    }
}

// Box(1) and the first CheckMReg are live controls: RegToForm paints them whatever AllCtrl is, and
// FormToReg skips them, so 99 and the cleared check never reach DReg[10] or MReg[0]. Box(0) is a
// setting control on DReg[95].
TEST_F(Binding, LiveControlsArePaintedAlwaysAndNeverCollected) {
    DReg[10] = 123;
    MReg[0] = true;
    DReg[95] = 7;
    RegToForm(*form, false);
    EXPECT_EQ(Box(1)->text(), QStringLiteral("12.3"));
    EXPECT_TRUE(Check("CheckMReg", 0)->isChecked());
    // Without AllCtrl the setting controls keep what the user typed.
    Box(0)->setText(QStringLiteral("9"));
    RegToForm(*form, false);
    EXPECT_EQ(Box(0)->text(), QStringLiteral("9"));
    RegToForm(*form, true);
    EXPECT_EQ(Box(0)->text(), QStringLiteral("7"));

    Box(1)->setText(QStringLiteral("99"));
    Check("CheckMReg", 0)->setChecked(false);
    FormToReg(*form);
    EXPECT_EQ(DReg[10], 123);
    EXPECT_TRUE(MReg[0]);
}

// Box(4) is disabled in the design, yet FormToReg still stores its 33 into DReg[36].
TEST_F(Binding, DisabledSettingControlIsCollected) {
    ASSERT_FALSE(OwnEnabled(Box(4)));
    Box(4)->setText(QStringLiteral("33"));
    FormToReg(*form);
    EXPECT_EQ(DReg[36], 33);
}

// CheckMReg 21 follows MReg[79]. CheckDx 0 is bit 15 and CheckDx 1 is bit 0 of DReg[70], and
// -32767 is 0x8001. Collecting rewrites only those two bits: -1 with the sign cleared gives 0x7FFF
// (32767), and 0x1234 with the sign set gives 0x9234.
TEST_F(Binding, CheckBoxesFollowCoilsAndBits) {
    MReg[79] = true;
    DReg[70] = -32767; // bits 15 and 0
    RegToForm(*form, true);
    EXPECT_TRUE(Check("CheckMReg", 21)->isChecked());
    EXPECT_TRUE(Check("CheckDx", 0)->isChecked());
    EXPECT_TRUE(Check("CheckDx", 1)->isChecked());

    const struct {
        std::int16_t before;
        Qt::CheckState sign;
        Qt::CheckState bit0;
        std::int16_t after;
    } cases[] = {
        {-32768, Qt::Unchecked, Qt::Unchecked, 0},
        {-1, Qt::Unchecked, Qt::Checked, 32767},
        {0x1234, Qt::Checked, Qt::Unchecked, static_cast<std::int16_t>(0x9234)},
        {-1, Qt::PartiallyChecked, Qt::PartiallyChecked, 32766}, // grayed clears
    };
    for (const auto& c : cases) {
        DReg[70] = c.before;
        Check("CheckDx", 0)->setTristate(true);
        Check("CheckDx", 0)->setCheckState(c.sign);
        Check("CheckDx", 1)->setTristate(true);
        Check("CheckDx", 1)->setCheckState(c.bit0);
        FormToReg(*form);
        EXPECT_EQ(DReg[70], c.after) << c.before;
    }

    // A grayed coil check box stores false, just as the grayed bit boxes clear their bits.
    Check("CheckMReg", 21)->setCheckState(Qt::PartiallyChecked);
    FormToReg(*form);
    EXPECT_FALSE(MReg[79]);
}

// ImageMReg is visible while MReg[65] is off. Collecting reads the picture's own visibility back,
// so hiding it turns the coil on.
TEST_F(Binding, PictureIsVisibleWhileItsCoilIsOff) {
    MReg[65] = false;
    RegToForm(*form, true);
    EXPECT_TRUE(OwnVisible(Pic("ImageMReg")));
    MReg[65] = true;
    RegToForm(*form, true);
    EXPECT_FALSE(OwnVisible(Pic("ImageMReg")));

    // Hidden by its click area, then collected: the coil goes on.
    MReg[65] = false;
    RegToForm(*form, true);
    Pic("ImageMReg")->hide();
    FormToReg(*form);
    EXPECT_TRUE(MReg[65]);
}

// Both buttons of the pair are bound to MReg[78]; the on button is checked exactly when the coil
// is on.
TEST_F(Binding, OptionPairSharesOneCoil) {
    MReg[78] = true;
    RegToForm(*form, true);
    EXPECT_TRUE(Option(true)->isChecked());
    EXPECT_FALSE(Option(false)->isChecked());
    MReg[78] = false;
    RegToForm(*form, true);
    EXPECT_FALSE(Option(true)->isChecked());
    EXPECT_TRUE(Option(false)->isChecked());

    Option(true)->setChecked(true);
    EXPECT_FALSE(Option(false)->isChecked()); // exclusive within their frame
    FormToReg(*form);
    EXPECT_TRUE(MReg[78]);
    Option(false)->setChecked(true);
    FormToReg(*form);
    EXPECT_FALSE(MReg[78]);
}

// The baud list on DReg[96] is first set to 3, so each value has to move the selection. A value
// with no entry (8, -2, 300) selects nothing, and collecting with nothing selected leaves the
// register as it was.
TEST_F(Binding, ListShowsItsIndexAndNothingForValuesWithoutEntry) {
    const struct {
        std::int16_t value;
        int shown;
        std::int16_t collected;
    } cases[] = {{4, 4, 4}, {0, 0, 0}, {-1, -1, -1}, {8, -1, 8}, {-2, -1, -2}, {300, -1, 300}};
    for (const auto& c : cases) {
        DReg[96] = 3;
        RegToForm(*form, true);
        DReg[96] = c.value;
        RegToForm(*form, true);
        EXPECT_EQ(Baud()->currentIndex(), c.shown) << c.value;
        FormToReg(*form);
        EXPECT_EQ(DReg[96], c.collected) << c.value;
    }
}

// DReg[34] goes through the catalogue: old code 1 shows K at index 3 and is stored as 2; code 11
// has no entry, so index 3 stays. Unlike the baud list, collecting with no selection stores 0.
TEST_F(Binding, InputTypeListGoesThroughTheCatalogue) {
    DReg[34] = 1; // an older K code: shown as K, stored as the current one
    RegToForm(*form, true);
    EXPECT_EQ(InType()->currentIndex(), 3);
    FormToReg(*form);
    EXPECT_EQ(DReg[34], 2);

    DReg[34] = 11; // no entry: the selection stays
    RegToForm(*form, true);
    EXPECT_EQ(InType()->currentIndex(), 3);

    ModuleName[0] = QStringLiteral("V3238R");
    FillInType(InType(), ModuleName[0]);
    DReg[34] = 35;
    RegToForm(*form, true);
    EXPECT_EQ(InType()->currentIndex(), 3);
    InType()->setCurrentIndex(-1);
    FormToReg(*form);
    EXPECT_EQ(DReg[34], 0);
}

// The output pictures read the coil offset by the channel selector: with PIDChSel 1 the k1 pair
// follows MReg[65] rather than MReg[64], and with ALMChSel 2 the alarm pair follows MReg[46]
// rather than MReg[44]. The on picture shows while the coil is on.
TEST_F(Binding, OutputPicturesFollowTheChannelOffsets) {
    const auto onOff = [&](std::string_view on, std::string_view off) {
        return std::pair{OwnVisible(Pic(on)), OwnVisible(Pic(off))};
    };
    PIDChSel = 1;
    MReg[64] = true;
    MReg[65] = false;
    RegToForm(*form, true);
    EXPECT_EQ(onOff("Image_k1Out_ON", "Image_k1Out_OFF"), std::pair(false, true));
    MReg[65] = true;
    RegToForm(*form, true);
    EXPECT_EQ(onOff("Image_k1Out_ON", "Image_k1Out_OFF"), std::pair(true, false));

    ALMChSel = 2;
    MReg[44] = true;
    MReg[46] = false;
    RegToForm(*form, true);
    EXPECT_EQ(onOff("Image_ALM_k2Out_ON", "Image_ALM_k2Out_OFF"), std::pair(false, true));

    // Never collected, and painted only with AllCtrl.
    MReg[46] = true;
    RegToForm(*form, false);
    EXPECT_EQ(onOff("Image_ALM_k2Out_ON", "Image_ALM_k2Out_OFF"), std::pair(false, true));
    FormToReg(*form);
    EXPECT_TRUE(MReg[46]);
}

// Painting sets a control's own visibility only: the picture counts as shown even though its
// hidden frame keeps it from being visible on screen.
TEST_F(Binding, PaintingOnAHiddenPageKeepsTheControlsOwnVisibility) {
    form->Control("Frame_Out")->hide();
    MReg[64] = true;
    RegToForm(*form, true);
    EXPECT_TRUE(OwnVisible(Pic("Image_k1Out_ON")));
    EXPECT_FALSE(Pic("Image_k1Out_ON")->isVisible());
}

// Every painted value changes between the two passes (all coils on and then off, registers 3 and
// then 0), yet no handler runs. The final real click shows that the handlers are connected.
TEST_F(Binding, PaintingFiresNoHandler) {
    int calls = 0;
    for (std::string_view array : {"TextDReg", "CheckMReg", "CheckDx", "OptionMRegOn",
                                   "OptionMRegOff", "ComboxD", "ComboxDInType", "ImageMReg"}) {
        form->Connect(array, [&](int) { ++calls; });
    }
    for (bool on : {true, false}) {
        MReg.fill(on);
        DReg.fill(on ? 3 : 0);
        RegToForm(*form, true);
    }
    EXPECT_EQ(calls, 0);
    Option(true)->click();
    EXPECT_EQ(calls, 1);
}

// The widgets painted while it lives.
class PaintCounter final : public QObject {
public:
    PaintCounter() { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;
    std::set<QObject*> painted;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            painted.insert(o);
        }
        return false;
    }
};

// What the event loop's next pass would paint, painted now.
void PaintPending(QWidget& window) {
    QCoreApplication::sendPostedEvents();
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window, &request);
}

// The live values are set again every 100 ms: a value that did not change must not repaint
// its control (each repaint also repaints the frame and window beneath it), and a changed
// one repaints its own control only.
TEST_F(Binding, RepaintingUnchangedImagesPaintsNothing) {
    DReg[10] = 123;
    MReg[0] = true;
    DReg[95] = 7;
    RegToForm(*form, true);
    form->show();
    // An unexposed window paints nothing, which would make the empty-set checks below pass
    // trivially, so the test waits up to 100 passes for exposure.
    for (int i = 0; i < 100 && !form->windowHandle()->isExposed(); ++i) {
        QApplication::processEvents();
    }
    ASSERT_TRUE(form->windowHandle()->isExposed());
    // Paints left over from showing are flushed before any counter exists.
    PaintPending(*form);
    // Unchanged values are repainted both with and without AllCtrl, and neither pass may paint
    // anything.
    for (const bool all : {false, true, false}) {
        SCOPED_TRACE(all);
        PaintCounter counter;
        RegToForm(*form, all);
        PaintPending(*form);
        EXPECT_TRUE(counter.painted.empty());
    }

    // Only the two live values change, so only their controls may be painted; Box(0) must not be.
    DReg[10] = 124;
    MReg[0] = false;
    PaintCounter counter;
    RegToForm(*form, false);
    PaintPending(*form);
    EXPECT_EQ(Box(1)->text(), QStringLiteral("12.4"));
    EXPECT_EQ(counter.painted.count(Box(1)), 1u);
    EXPECT_EQ(counter.painted.count(Check("CheckMReg", 0)), 1u);
    EXPECT_EQ(counter.painted.count(Box(0)), 0u);
}

// A window whose design data lost its key items.
constexpr std::array kBrokenRows{
    DesignRow{.kind = Kind::TextBox, .array = "TextDReg", .index = 0, .tag = "[D]20;"},
    DesignRow{.kind = Kind::CheckBox, .array = "CheckDx", .index = 0, .tag = "[Dx]70;[OR];"},
    DesignRow{.kind = Kind::TextBox, .array = "TextDReg", .index = 1, .tag = "[Max]5;[D]21"},
};
constexpr PanelDesign kBroken{.name = "Broken", .rows = kBrokenRows};

// Painting reports one box, for the Dx row, with "Err66003," before its tag, titled KTRF with no
// icon, and calls program end once. The test goes on afterwards, so the sim only counts that call.
// Collecting reports the third row with "Err67001," after the first row has already stored 8 into
// DReg[20].
TEST_F(Binding, MalformedTagShowsItselfAndEndsTheProgram) {
    PanelForm broken(kBroken);
    DReg[20] = 5;
    RegToForm(broken, false);
    ASSERT_EQ(sim.boxes.shown.size(), 1U);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("Err66003,[Dx]70;[OR];"));
    EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(sim.programEnd.endCalls, 1);

    broken.Get<QLineEdit>("TextDReg", 0)->setText(QStringLiteral("8"));
    FormToReg(broken);
    ASSERT_EQ(sim.boxes.shown.size(), 2U);
    EXPECT_EQ(sim.boxes.shown[1].text, QStringLiteral("Err67001,[Max]5;[D]21"));
    EXPECT_EQ(DReg[20], 8); // collected before the broken one
}

} // namespace
} // namespace ktrf

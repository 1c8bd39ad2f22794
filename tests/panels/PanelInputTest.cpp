// The check before Save and Download: numbers in every box, limits in the enabled ones,
// a selection in every enabled list, one message at the first failure.

#include "panels/PanelInput.h"

#include "TestDesign.h"
#include "common/SharedState.h"
#include "panels/PanelBinding.h"
#include "panels/PanelForm.h"
#include "platform/sim/SimPlatform.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf {
namespace {

class InputCheck : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    // A new window over fresh images.
    void Fresh() {
        ResetSharedState();
        form = std::make_unique<PanelForm>(testdesign::kDesign);
        // A window that passes: every box a number within limits, every list selected.
        DReg[95] = 1;
        DReg[57] = 0;
        DReg[21] = 0;
        DReg[36] = 1;
        DReg[96] = 4;
        RegToForm(*form, true);
        InType()->addItem(QStringLiteral("x"));
        InType()->setCurrentIndex(0);
    }
    QLineEdit* Box(int i) const { return form->Get<QLineEdit>("TextDReg", i); }
    QComboBox* InType() const { return form->Get<QComboBox>("ComboxDInType", 0); }
    bool Check() { return CheckPanelInput(*form); }

    platform::sim::SimPlatform sim;
    std::unique_ptr<PanelForm> form;
};

TEST_F(InputCheck, Boxes) {
    const struct {
        int box;
        const char* text;
        bool enabled;
        bool passes;
    } cases[] = {
        {0, "247", true, true},
        {0, "248", true, false},
        {0, "0", true, false},
        {0, "0.5", true, false},
        {0, "1.5", true, true},
        {0, "247.5", true, false}, // rounds to 248
        {0, "248", false, true},
        {0, "abc", false, false},
        {0, "", true, false},
        {0, "", false, false},
        {0, "1,5", true, false},
        {0, " 12 ", true, true},
        {2, "50.5", true, true}, // 50.5 rounds to 50 (limits in display units)
        {2, "50.6", true, false},
        {2, "-50.5", true, true},
        {2, "-51", true, false},
        {3, "32767", true, true}, // no limits, but the register must take it
        {3, "32768", true, false},
        {3, "-32768", true, true},
        {3, "-32769", false, false},
        {3, "99999999999", true, false},
        {4, "0", false, true}, // disabled: its limits 1..50 are
                               // not looked at
        {4, "x", false, false},
        {1, "12.3", false, true}, // a live box: any number
        {1, "99999", false, true},
    };
    for (const auto& c : cases) {
        Fresh();
        Box(c.box)->setText(QString::fromLatin1(c.text));
        Box(c.box)->setEnabled(c.enabled);
        EXPECT_EQ(Check(), c.passes) << c.box << " '" << c.text << "' enabled " << c.enabled;
        EXPECT_EQ(sim.boxes.shown.size(), c.passes ? 0U : 1U);
        sim.boxes.shown.clear();
    }
}

TEST_F(InputCheck, ScaledValueMustFitTheRegister) {
    Box(2)->setEnabled(false); // limits aside: 3276.8 x 10 cannot be stored
    Box(2)->setText(QStringLiteral("3276.8"));
    EXPECT_FALSE(Check());
    Box(2)->setText(QStringLiteral("3276.7"));
    EXPECT_TRUE(Check());
}

TEST_F(InputCheck, ListsFailOnlyWhenEnabledWithoutSelection) {
    EXPECT_TRUE(Check());
    auto* baud = form->Get<QComboBox>("ComboxD", 1);
    baud->setCurrentIndex(-1);
    baud->setEnabled(false);
    EXPECT_TRUE(Check());
    baud->setEnabled(true);
    EXPECT_FALSE(Check());
    baud->setCurrentIndex(0);
    InType()->setCurrentIndex(-1);
    EXPECT_FALSE(Check());
    // A list inside a disabled frame is still enabled itself.
    InType()->setEnabled(true);
    form->setEnabled(false);
    EXPECT_FALSE(Check());
}

TEST_F(InputCheck, MessageByLanguageAndOnlyOnce) {
    Box(0)->setText(QStringLiteral("x"));
    Box(3)->setText(QStringLiteral("y"));
    for (int language : {0, 1, 2}) {
        Language = static_cast<std::int16_t>(language);
        sim.boxes.shown.clear();
        EXPECT_FALSE(Check());
        ASSERT_EQ(sim.boxes.shown.size(), 1U);
        EXPECT_EQ(sim.boxes.shown[0].text,
                  language == 0 ? QStringLiteral("存在非法设定字符或者超过允许的上下限!   ")
                                : QStringLiteral("Setting data illegal.  "));
        EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
        EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
    }
}

TEST_F(InputCheck, WhatPassesIsWhatIsStored) {
    // The check and the collection read numbers alike: no text passes and then fails to store.
    for (const char* text : {"-32768", "32767", " 5 ", "+3", ".5", "7.", "0.45"}) {
        Box(3)->setText(QString::fromLatin1(text));
        ASSERT_TRUE(Check()) << text;
        DReg[21] = 12345;
        FormToReg(*form);
        EXPECT_NE(DReg[21], 12345) << text;
    }
}

} // namespace
} // namespace ktrf

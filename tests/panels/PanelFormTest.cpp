// The one builder: every design row becomes its widget where the table puts it, with the
// caption of the language and the design flags; handlers hook up by array name.

#include "panels/PanelForm.h"

#include "TestDesign.h"
#include "common/SharedState.h"
#include "common/Twips.h"
#include "panels/PanelWidgets.h"
#include "platform/sim/SimPlatform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// Each test starts from ResetSharedState, so a Language value set by an earlier test does not
// carry over into the next form built.
class Builder : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    platform::sim::SimPlatform sim;
};

// Sends a press and then a release at one point, both synchronously, so any handler has run before
// LeftClick returns; the release reports NoButton as the held buttons because the left button is
// up by then.
void LeftClick(QWidget* w, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(w, &event);
    }
}

// Controls() keeps table order: the i-th bound control points at the i-th row of kRows by address,
// and Control(array, index) finds the same widget; a row with an empty `in` sits on the form
// itself, any other inside the control named by in/inIndex.
TEST_F(Builder, EveryRowInTheTableOrderAtItsPlaceInItsContainer) {
    PanelForm form(testdesign::kDesign);
    ASSERT_EQ(form.Controls().size(), testdesign::kRows.size());
    for (std::size_t i = 0; i < testdesign::kRows.size(); ++i) {
        const DesignRow& row = testdesign::kRows[i];
        const BoundControl& c = form.Controls()[i];
        EXPECT_EQ(c.row, &row);
        EXPECT_EQ(form.Control(row.array, row.index), c.widget);
        const QWidget* container = row.in.empty() ? &form : form.Control(row.in, row.inIndex);
        EXPECT_EQ(c.widget->parentWidget(), container) << row.array;
        // Lines are left out here because their rectangle runs between two points rather than the
        // row's twips box, as checked below.
        if (row.kind != Kind::Line) {
            EXPECT_EQ(c.widget->geometry(),
                      TwipsRect(row.twips.left, row.twips.top, row.twips.width, row.twips.height))
                << row.array << row.index;
        }
    }
    // The form takes kDesign's 6000 by 5535 twips, each side converted to pixels on its own.
    EXPECT_EQ(form.size(), QSize(TwipsToPixels(6000), TwipsToPixels(5535)));
    // An index absent from the table yields nullptr rather than some other element of the array.
    EXPECT_EQ(form.Control("TextDReg", 99), nullptr);
    EXPECT_EQ(form.Control("Frame1", 0), nullptr); // single controls have index -1
    // A line spans its two points.
    EXPECT_EQ(form.Control("Line1")->geometry(),
              QRect(QPoint(TwipsToPixels(120), TwipsToPixels(900)),
                    QPoint(TwipsToPixels(1000), TwipsToPixels(900))));
}

// Frame1 is a QGroupBox but the borderless Frame10 is not; the On/Off option pair name each other
// as partner in both directions.
TEST_F(Builder, KindsFamiliesAndFlags) {
    PanelForm form(testdesign::kDesign);
    EXPECT_TRUE(form.Get<QGroupBox>("Frame1"));
    EXPECT_FALSE(form.Get<QGroupBox>("Frame10")); // borderless
    EXPECT_TRUE(form.Get<QProgressBar>("ProgressBar1"));
    EXPECT_TRUE(dynamic_cast<PanelClickArea*>(form.Control("PID_MRegCommBox", 0)));
    EXPECT_TRUE(dynamic_cast<PanelPicture*>(form.Control("ImageMReg", 0)));
    EXPECT_EQ(form.Bound("Image_k1Out_ON", 0)->family, Family::OutputPicturePid);
    EXPECT_TRUE(form.Bound("Image_k1Out_ON", 0)->showsOn);
    EXPECT_EQ(form.Bound("Image_ALM_k2Out_OFF", 0)->family, Family::OutputPictureAlm);
    EXPECT_FALSE(form.Bound("Image_ALM_k2Out_OFF", 0)->showsOn);
    EXPECT_EQ(form.Bound("Label1")->family, Family::None);
    EXPECT_EQ(form.Bound("OptionMRegOn", 0)->partner, form.Control("OptionMRegOff", 0));
    EXPECT_EQ(form.Bound("OptionMRegOff", 0)->partner, form.Control("OptionMRegOn", 0));

    // Own flags, before the window is ever shown and inside a hidden container.
    EXPECT_FALSE(OwnVisible(form.Control("Frame10")));
    EXPECT_TRUE(OwnVisible(form.Control("ProgressBar1")));
    EXPECT_FALSE(OwnVisible(form.Control("Image_k1Out_OFF", 0)));
    EXPECT_TRUE(OwnVisible(form.Control("Image_k1Out_ON", 0)));
    EXPECT_FALSE(OwnEnabled(form.Control("TextDReg", 4)));
    EXPECT_FALSE(OwnEnabled(form.Control("TextDReg", 1)));
    EXPECT_TRUE(OwnEnabled(form.Control("TextDReg", 0)));
    // Disabling the parent frame leaves the row's own flag untouched, while Qt's isEnabled turns
    // false for every child of a disabled widget.
    form.Control("Frame1")->setEnabled(false);
    EXPECT_TRUE(OwnEnabled(form.Control("TextDReg", 0)));
    EXPECT_FALSE(form.Control("TextDReg", 0)->isEnabled());

    // The yellow base is set in the Disabled colour group of the disabled TextDReg 1; the enabled
    // TextDReg 0 keeps a different active base.
    const QColor yellow(255, 255, 128);
    EXPECT_EQ(form.Control("TextDReg", 1)->palette().color(QPalette::Disabled, QPalette::Base),
              yellow);
    EXPECT_NE(form.Control("TextDReg", 0)->palette().color(QPalette::Active, QPalette::Base),
              yellow);

    // The list gets eight items from 1200 to 115200, starts with nothing selected (index -1) and
    // cannot be typed into.
    auto* baud = form.Get<QComboBox>("ComboxD", 1);
    ASSERT_EQ(baud->count(), 8);
    EXPECT_EQ(baud->itemText(0), QStringLiteral("1200"));
    EXPECT_EQ(baud->itemText(7), QStringLiteral("115200"));
    EXPECT_EQ(baud->currentIndex(), -1);
    EXPECT_FALSE(baud->isEditable());
    EXPECT_FALSE(form.Get<QPushButton>("CommandSaveDown", 0)->icon().isNull());
}

// A caption declared after the box it overlaps, a click area over its picture.
constexpr std::array kStackRows{
    DesignRow{.kind = Kind::TextBox,
              .array = "TextDReg",
              .index = 0,
              .twips = {0, 0, 1500, 300},
              .tag = "[D]1;"},
    DesignRow{.kind = Kind::Label, .array = "Label1", .twips = {0, 0, 3000, 300}},
    DesignRow{.kind = Kind::Picture,
              .array = "ImageMReg",
              .index = 0,
              .twips = {0, 600, 600, 600},
              .tag = "[M]1;"},
    DesignRow{.kind = Kind::ClickArea, .array = "Area", .twips = {150, 750, 300, 300}},
    DesignRow{.kind = Kind::Picture, .array = "Picture2", .twips = {0, 600, 300, 300}},
};

// childAt returns the topmost child. At (300,150) twips the box wins over Label1, which is
// declared after it; at (2000,150), beyond the 1500-twip box, the label is hit. At (75,675),
// inside both Picture2 (0..300, 600..900) and ImageMReg, the later picture wins. At (300,900) Area
// lies over both pictures. At (550,1150) only ImageMReg is there.
TEST_F(Builder, CaptionsAndPicturesLieBeneathBoxesInTableOrder) {
    PanelForm form(PanelDesign{.client = {0, 0, 3000, 1500}, .rows = kStackRows});
    // Shown first so the children count as visible to childAt.
    form.show();
    EXPECT_EQ(form.childAt(TwipsToPixels(300), TwipsToPixels(150)), form.Control("TextDReg", 0));
    EXPECT_EQ(form.childAt(TwipsToPixels(2000), TwipsToPixels(150)), form.Control("Label1"));
    EXPECT_EQ(form.childAt(TwipsToPixels(300), TwipsToPixels(900)), form.Control("Area"));
    EXPECT_EQ(form.childAt(TwipsToPixels(75), TwipsToPixels(675)), form.Control("Picture2"));
    EXPECT_EQ(form.childAt(TwipsToPixels(550), TwipsToPixels(1150)), form.Control("ImageMReg", 0));
}

// Languages 0 and 2 both give the Chinese captions and 1 the English ones; a new form is built
// after Language is set for each case.
TEST_F(Builder, CaptionsFollowTheLanguage) {
    const struct {
        std::int16_t language;
        const char* title;
        const char* frame;
        const char* check;
        const char* option; // Chinese only in the design
        const char* tip;
    } cases[] = {
        {0, "测试", "模块基本配置", "使能", "SV2", "输出使能"},
        {1, "Test", "Module", "Enable", "SV2", "Output enable"},
        {2, "测试", "模块基本配置", "使能", "SV2", "输出使能"},
    };
    for (const auto& c : cases) {
        Language = c.language;
        PanelForm form(testdesign::kDesign);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.Get<QGroupBox>("Frame1")->title(), QString::fromUtf8(c.frame));
        EXPECT_EQ(form.Get<QCheckBox>("CheckMReg", 21)->text(), QString::fromUtf8(c.check));
        EXPECT_EQ(form.Get<QRadioButton>("OptionMRegOn", 0)->text(), QString::fromUtf8(c.option));
        EXPECT_EQ(form.Control("PID_MRegCommBox", 0)->toolTip(), QString::fromUtf8(c.tip));
    }
}

// The handler gets the element index, not the item index: activated(2) on ComboxD 1 reports 1. A
// right press/release, setChecked and setCurrentIndex call nothing, so exactly four calls arrive,
// in the order of the user actions.
TEST_F(Builder, ConnectHandsTheIndexOfTheControlTheUserActedOn) {
    PanelForm form(testdesign::kDesign);
    std::vector<std::pair<std::string, int>> calls;
    // name is captured by value so each handler keeps its label after record returns; calls is
    // shared by reference.
    const auto record = [&](std::string name) {
        return [&calls, name](int index) { calls.emplace_back(name, index); };
    };
    form.Connect("CommandSaveDown", record("button"));
    form.Connect("PID_MRegCommBox", record("area"));
    form.Connect("ComboxD", record("list"));
    form.Connect("CheckDx", record("check"));

    form.Get<QPushButton>("CommandSaveDown", 1)->click();
    LeftClick(form.Control("PID_MRegCommBox", 0), {5, 5});
    form.Get<QCheckBox>("CheckDx", 1)->click();
    auto* list = form.Get<QComboBox>("ComboxD", 1);
    // Emitted directly to stand for a user pick, since setCurrentIndex below must not count as
    // one.
    emit list->activated(2);
    // Not clicks: a right button, a release outside, a programmatic change.
    QWidget* area = form.Control("PID_MRegCommBox", 0);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &right);
    QMouseEvent rightUp(QEvent::MouseButtonRelease, QPointF(5, 5), area->mapToGlobal(QPointF(5, 5)),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(area, &rightUp);
    form.Get<QCheckBox>("CheckDx", 0)->setChecked(true);
    list->setCurrentIndex(4);

    const std::vector<std::pair<std::string, int>> expected{
        {"button", 1}, {"area", 0}, {"check", 1}, {"list", 1}};
    EXPECT_EQ(calls, expected);
}

} // namespace
} // namespace ktrf

// The road a user takes with a two-channel module, from the search window on, on the
// simulated line: search, open the panel, change and download, find the value again after
// reopening, save and open a file, and the bad days (a box that holds no number, the module
// gone while the panel polls).

#include "V3238Fixture.h"
#include "panels/OpenPanel.h"
#include "search/SearchFixture.h"

#include <QTemporaryDir>

namespace ktrf {
namespace {

using testsupport::SimModule;

class V3238UserFlow : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        OpenPanel = [this](int sel) {
            QWidget* w = OpenPanelWindow(sel);
            panel = dynamic_cast<V3238*>(w);
            return w;
        };
        form->show();
    }
    void TearDown() override {
        if (panel && !panel->closed()) {
            panel->CommandExit_Click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SearchFixture::TearDown();
    }

    bool Advance(std::function<bool()> until, double limitMs = 30'000) {
        return sim.clock.advanceUntil(
            std::move(until),
            static_cast<platform::sim::SimClock::Nanos>(limitMs * platform::sim::SimClock::kMs));
    }
    // Search, double-click the only row, and wait until the panel has filled.
    void SearchAndOpen() {
        panel = nullptr;
        ASSERT_TRUE(SearchToTheEnd());
        ASSERT_EQ(form->List1->count(), 1);
        form->List1->setCurrentRow(0);
        form->List1_DblClick();
        ASSERT_TRUE(Advance([this] { return panel != nullptr; }));
        EXPECT_FALSE(form->isVisible());
        ASSERT_TRUE(Advance([this] { return !panel->Control("Frame_Out")->isHidden(); }));
        EXPECT_TRUE(panel->windowTitle().startsWith(QStringLiteral("V3238T")));
    }
    QLineEdit* Box(int index) const { return panel->Get<QLineEdit>("TextDReg", index); }
    bool Download() {
        panel->CommandSaveDown_Click(1);
        return CommStep != 0 && Advance([this] { return CommStep == 0 && panel->isEnabled(); });
    }

    QPointer<V3238> panel;
};

TEST_F(V3238UserFlow, ChangeDownloadReopenSaveAndOpen) {
    SimModule module(sim.line, 0x2202, 1, Line("19200,n,8,1"));
    PrepareModule(module.core);
    SearchAndOpen();

    // Live values move while the panel polls.
    EXPECT_EQ(Box(1)->text(), QStringLiteral("251"));
    module.core.setReg(2, 312);
    EXPECT_TRUE(Advance([this] { return Box(1)->text() == QStringLiteral("312"); }, 5000));

    // A new over-temperature limit, downloaded, is still there after closing and reopening.
    Box(18)->setText(QStringLiteral("650"));
    ASSERT_TRUE(Download());
    EXPECT_EQ(module.core.reg(42), 650);
    panel->CommandExit_Click();
    ASSERT_TRUE(Advance([this] { return form->isVisible(); }, 2000));
    SearchAndOpen();
    EXPECT_EQ(Box(18)->text(), QStringLiteral("650"));

    // Save, change and download another value, then open the file and download it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("module1.ini"));
    sim.fileDialogs.answers = {file};
    panel->CommandSaveDown_Click(0);
    ASSERT_TRUE(QFile::exists(file));
    Box(18)->setText(QStringLiteral("700"));
    ASSERT_TRUE(Download());
    EXPECT_EQ(module.core.reg(42), 700);
    sim.fileDialogs.answers = {file};
    panel->CommandSaveDown_Click(2);
    EXPECT_EQ(Box(18)->text(), QStringLiteral("650"));
    ASSERT_TRUE(Download());
    EXPECT_EQ(module.core.reg(42), 650);
    EXPECT_TRUE(sim.boxes.shown.empty());
}

TEST_F(V3238UserFlow, TextThatIsNoNumberIsRefusedBeforeSave) {
    SimModule module(sim.line, 0x2202, 1, Line("19200,n,8,1"));
    PrepareModule(module.core);
    SearchAndOpen();
    Box(19)->setText(QStringLiteral("abc"));
    const auto asked = sim.fileDialogs.asked.size();
    panel->CommandSaveDown_Click(0);
    ASSERT_EQ(sim.boxes.shown.size(), 1U);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("存在非法设定字符或者超过允许的上下限!   "));
    EXPECT_EQ(sim.fileDialogs.asked.size(), asked);
    EXPECT_FALSE(panel->closed());
}

TEST_F(V3238UserFlow, ModuleGoneWhilePollingClosesThePanelQuietly) {
    SimModule module(sim.line, 0x2202, 1, Line("19200,n,8,1"));
    PrepareModule(module.core);
    SearchAndOpen();
    module.misbehave(SimModule::Fault::Silent);
    const auto sentBefore = sim.line.sent().size();
    const double from = sim.clock.nowMs();
    ASSERT_TRUE(Advance([this] { return panel == nullptr || panel->closed(); }, 10'000));
    const double took = sim.clock.nowMs() - from;
    EXPECT_GT(took, 4500);
    EXPECT_LT(took, 6000);
    ASSERT_TRUE(Advance([this] { return form->isVisible(); }, 2000));
    // No retry storm while the module was silent: the command interval still paced the line.
    EXPECT_LE(sim.line.sent().size() - sentBefore, static_cast<std::size_t>(took / 400) + 2);
    EXPECT_TRUE(sim.boxes.shown.empty());
}

} // namespace
} // namespace ktrf

/*
 * Gives lifecycle tests a small parameter window and a fixture to run it. The rows and design
 * build a TestPanel on the PanelWindow base, and its hook overrides only count their calls, so a
 * test can see which hooks the base ran. LifecycleTest adds a simulated module with AddModule,
 * then Open creates and shows the panel through ShowPanel, and UntilReady waits on UntilFilled.
 * Tests call AddModule before Open, as OpenReady does, so the search row names the module the
 * panel polls. The panel is held by a QPointer, which lets TearDown tell whether something else
 * has already destroyed it.
 */
#pragma once

// A small parameter window on the shared base, polling a simulated module on virtual time:
// the controls the base needs, and a few bound boxes.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/PanelWindow.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "support/PanelWindowFixture.h"
#include "support/SimModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <array>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf::lifecycle {

// Station, baud rate, response delay and format sit at 95..99, as on the V3238 and V3165.
inline constexpr std::array<DesignRow, 18> kTestRows{{
    {.kind = Kind::Frame,
     .array = "Frame10",
     .twips = {120, 3600, 4800, 400},
     .flags = kHidden | kNoBorder},
    {.kind = Kind::Progress, .array = "ProgressBar1", .in = "Frame10", .twips = {0, 0, 4800, 300}},
    {.kind = Kind::Button,
     .array = "CommandSaveDown",
     .index = 0,
     .twips = {120, 3000, 1200, 400},
     .caption = {u"保存", u"Save"}},
    {.kind = Kind::Button,
     .array = "CommandSaveDown",
     .index = 1,
     .twips = {1440, 3000, 1200, 400},
     .caption = {u"下载", u"Download"}},
    {.kind = Kind::Button,
     .array = "CommandSaveDown",
     .index = 2,
     .twips = {2760, 3000, 1200, 400},
     .caption = {u"打开", u"Open"}},
    {.kind = Kind::Button,
     .array = "CommandAT",
     .index = 0,
     .twips = {120, 2400, 900, 400},
     .caption = {u"AT1"}},
    {.kind = Kind::Button,
     .array = "CommandAT",
     .index = 1,
     .twips = {1080, 2400, 900, 400},
     .caption = {u"AT2"}},
    {.kind = Kind::Button,
     .array = "CommandAT",
     .index = 2,
     .twips = {2040, 2400, 900, 400},
     .caption = {u"AT3"}},
    {.kind = Kind::Button,
     .array = "CommandAT",
     .index = 3,
     .twips = {3000, 2400, 900, 400},
     .caption = {u"AT4"}},
    {.kind = Kind::Button,
     .array = "CommandExit",
     .twips = {4080, 3000, 900, 400},
     .caption = {u"返回", u"return"}},
    {.kind = Kind::TextBox,
     .array = "TextDReg",
     .index = 0,
     .twips = {120, 120, 1000, 300},
     .tag = "[D]95;[Max]247;[Min]1;"},
    {.kind = Kind::List,
     .array = "ComboxD",
     .index = 1,
     .twips = {1200, 120, 1200, 300},
     .tag = "[D]96;",
     .items = u"1200\n2400\n4800\n9600\n19200\n38400\n57600\n115200"},
    {.kind = Kind::TextBox,
     .array = "TextDReg",
     .index = 48,
     .twips = {2500, 120, 1000, 300},
     .tag = "[D]98;[Max]250;[Min]0;"},
    {.kind = Kind::List,
     .array = "ComboxD",
     .index = 2,
     .twips = {3600, 120, 1200, 300},
     .tag = "[D]99;",
     .items = u"n,8,1\nn,8,2\no,8,1\ne,8,1"},
    {.kind = Kind::TextBox,
     .array = "TextDReg",
     .index = 1,
     .twips = {120, 600, 1000, 300},
     .tag = "[D]20;[Max]1000;[Min]0;"},
    {.kind = Kind::TextBox,
     .array = "TextDReg",
     .index = 2,
     .twips = {1200, 600, 1000, 300},
     .tag = "[D]21;[OR];",
     .flags = kReadOnlyLook},
    {.kind = Kind::CheckBox,
     .array = "CheckMReg",
     .index = 0,
     .twips = {120, 1100, 1500, 300},
     .tag = "[M]64;",
     .caption = {u"输出", u"Output"}},
    {.kind = Kind::CheckBox,
     .array = "CheckMReg",
     .index = 1,
     .twips = {1700, 1100, 1500, 300},
     .tag = "[M]65;[OR];",
     .caption = {u"状态", u"State"}},
}};
// A malformed tag in any row fails the build here.
static_assert(AllTagsWellFormed(kTestRows));

// The client area of 5200 by 4200 twips holds every row: Frame10 ends at 120 + 4800 = 4920 across
// and 3600 + 400 = 4000 down.
inline const PanelDesign kTestDesign{.name = "TestPanel",
                                     .client = {0, 0, 5200, 4200},
                                     .caption = {u"测试", u"Test"},
                                     .rows = kTestRows};

// Each override records its call and does nothing else, so the base's own behaviour is what the
// tests see.
class TestPanel final : public PanelWindow {
public:
    // The default of 4 matches the four CommandAT buttons in kTestRows.
    explicit TestPanel(int atCount = 4) : PanelWindow(kTestDesign, atCount) {}

    int loadOwn = 0;
    // Indexes passed to KwSetCHsel_Click, in call order, with repeats kept.
    std::vector<int> channelClicks;
    int fillingTicks = 0;
    int readyTicks = 0;
    int lastTicks = 0;

    // Each control is found by its array name and index as kTestRows gives them, so Box(48) is the
    // box bound to register 98.
    QLineEdit* Box(int index) const { return Get<QLineEdit>("TextDReg", index); }
    QComboBox* List(int index) const { return Get<QComboBox>("ComboxD", index); }
    QCheckBox* Check(int index) const { return Get<QCheckBox>("CheckMReg", index); }
    QPushButton* Button(int index) const { return Get<QPushButton>("CommandSaveDown", index); }
    QProgressBar* Bar() const { return Get<QProgressBar>("ProgressBar1"); }
    QWidget* Frame10() const { return Control("Frame10"); }
    // ButtonsEnabled and ButtonsDisabled are not opposites: a mix of enabled and disabled buttons
    // makes both false.
    bool ButtonsEnabled() const {
        return Button(0)->isEnabled() && Button(1)->isEnabled() && Button(2)->isEnabled();
    }
    bool ButtonsDisabled() const {
        return !Button(0)->isEnabled() && !Button(1)->isEnabled() && !Button(2)->isEnabled();
    }

protected:
    void LoadOwn() override { ++loadOwn; }
    void KwSetCHsel_Click(int Index) override { channelClicks.push_back(Index); }
    void TickFilling() override { ++fillingTicks; }
    void TickReady() override { ++readyTicks; }
    void TickLast() override { ++lastTicks; }
};

class LifecycleTest : public testsupport::PanelWindowFixture {
protected:
    // The QPointer is null once the panel has been destroyed elsewhere, for example by a deferred
    // delete after a watchdog close; only a live panel is deleted, and always before the base
    // fixture tears down.
    void TearDown() override {
        if (panel) {
            delete panel.data();
        }
        PanelWindowFixture::TearDown();
    }

    // A module at station 1, 19200 baud, "n,8,1", and search row 0 naming it.
    testsupport::SimModule& AddModule(const char* model = "V3165T", int responseDelayMs = 0) {
        AddSimModule(model, responseDelayMs);
        // Registers 2..94 get three times their number, so register 20 reads 60. Registers 95..99,
        // which hold the communication settings, are not touched here.
        for (int k = 2; k < 95; ++k) {
            module->core.setReg(k, static_cast<std::int16_t>(k * 3));
        }
        // Every coil from 0 to 79 starts cleared, so a set coil after a download can only come
        // from the panel.
        for (int k = 0; k < 80; ++k) {
            module->core.setCoil(k, false);
        }
        NameSearchRow(model);
        return *module;
    }

    // Loads, starts and shows the test window the way the search window opens a panel.
    TestPanel* Open(int atCount = 4) {
        // The panel is stored before ShowPanel runs, so TearDown still deletes it when ShowPanel
        // fails and nullptr is returned.
        auto* made = new TestPanel(atCount);
        panel = made;
        if (ShowPanel(made) == nullptr) {
            return nullptr;
        }
        return made;
    }

    // Waits for the panel to fill, up to limitMs, which is 10 s by default.
    bool UntilReady(double limitMs = 10'000) { return UntilFilled(panel, limitMs); }

    // Becomes null by itself when the panel is deleted, which lets tests check for a deletion
    // inside nested loops.
    QPointer<TestPanel> panel;
};

} // namespace ktrf::lifecycle

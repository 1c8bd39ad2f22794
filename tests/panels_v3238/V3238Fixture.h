#pragma once

// A two-channel window on the simulated clock and line, polling a simulated module at station
// 1, 19200,n,8,1, opened as the search window opens it for result row 0.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/v3238/V3238.h"
#include "platform/sim/SimPlatform.h"
#include "support/PanelWindowFixture.h"
#include "support/SimModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace ktrf {

// Gives a two-channel module settings that all pass the window's input check, with a few
// coils and source bits set so that pictures and boxes have something to show.
inline void PrepareModule(testsupport::ModbusSlaveCore& core) {
    core.setReg(2, 251);  // CH1 temperature
    core.setReg(3, 262);  // CH2 temperature
    core.setReg(10, 253); // cold junction, 25.3
    const std::int16_t settings[][2] = {
        {20, 150}, {21, 160}, {22, 170}, {23, 180}, {24, 300}, {25, 310}, {26, 30},
        {27, 31},  {28, 240}, {29, 241}, {30, 60},  {31, 61},  {32, 2},   {33, 3},
        {35, 2},   {36, 5},   {39, -3},  {40, 4},   {41, 12},  {42, 400}, {43, 2},
        {44, 3},   {45, 50},  {46, -2},  {49, 120}, {56, 30},  {98, 0},
    };
    for (const auto& [reg, value] : settings) {
        core.setReg(reg, value);
    }
    core.setReg(34, QString::fromLatin1(core.model().name).endsWith(u'R') ? 34 : 2);
    // Distinct source patterns, with the bits that have no box (2, 3, 15) set on some.
    core.setReg(50, 0x4011);
    core.setReg(51, 0x0A42);
    core.setReg(52, static_cast<std::int16_t>(0x800C | 0x0140));
    core.setReg(53, 0x2001);
    core.setCoil(64, true);
    core.setCoil(67, true);
    core.setCoil(70, true);
    core.setCoil(45, true);
}

class V3238Fixture : public testsupport::PanelWindowFixture {
protected:
    V3238Fixture() : PanelWindowFixture(/*withSearch=*/false) {}

    void TearDown() override {
        if (window && !window->closed()) {
            window->CommandExit_Click();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete window.data();
        PanelWindowFixture::TearDown();
    }

    void AddModule(const char* model) {
        ASSERT_NE(testsupport::FindModel(QString::fromLatin1(model)), nullptr);
        PrepareModule(AddSimModule(model).core);
    }

    // Row 0 of the search results as the search window leaves it, then the window loaded.
    void OpenWindow(const char* model, const char* rowName = nullptr) {
        ASSERT_TRUE(NameSearchRow(QString::fromLatin1(rowName != nullptr ? rowName : model),
                                  QString::fromLatin1(model)));
        window = new V3238();
        ASSERT_TRUE(window->Form_Load());
        window->show();
    }

    void Open(const char* model, const char* rowName = nullptr) {
        AddModule(model);
        OpenWindow(model, rowName);
    }

    bool Advance(const std::function<bool()>& until, double limitMs = 30'000) {
        return AdvanceUntil(until, limitMs);
    }
    // Until the tick has shown the control diagram: the window is ready for edits.
    bool UntilReady() {
        return Advance([this] { return !window->Control("Frame_Out")->isHidden(); });
    }
    bool UntilIdle() { return PanelWindowFixture::UntilIdle(30'000); }

    QWidget* W(std::string_view array, int index = -1) const {
        return window->Control(array, index);
    }
    bool Shown(std::string_view array, int index = -1) const {
        return !W(array, index)->isHidden();
    }
    QString Text(std::string_view array, int index = -1) const {
        if (auto* e = window->Get<QLineEdit>(array, index)) {
            return e->text();
        }
        if (auto* l = window->Get<QLabel>(array, index)) {
            return l->text();
        }
        return window->Get<QAbstractButton>(array, index)->text();
    }
    bool Checked(std::string_view array, int index) const {
        return window->Get<QCheckBox>(array, index)->isChecked();
    }

    // The ON and OFF pictures of a switch: exactly one shown, the ON one while `on`.
    void ExpectPicture(const std::string& family, bool on) const {
        SCOPED_TRACE(family);
        EXPECT_EQ(Shown(family + "_ON", 0), on);
        EXPECT_EQ(Shown(family + "_OFF", 0), !on);
    }

    QPointer<V3238> window;
};

} // namespace ktrf

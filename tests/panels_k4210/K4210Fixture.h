#pragma once

// The K4210 window on a simulated K4210T or K4210R module, on virtual time.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/k4210/K4210.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "support/PanelWindowFixture.h"
#include "support/SimModule.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf::k4210test {

class K4210Test : public testsupport::PanelWindowFixture {
protected:
    void TearDown() override {
        if (window) {
            delete window.data();
        }
        PanelWindowFixture::TearDown();
        Language = 0;
    }

    // A module at station 1, 19200 baud, "n,8,1", holding settings the window accepts, and
    // search row 0 naming it with the version the search read.
    testsupport::SimModule& AddModule(const char* model = "K4210T", std::int16_t version = 226) {
        AddSimModule(model);
        module->core.setVersion(static_cast<std::uint16_t>(version));
        const bool rtd = QByteArray(model).endsWith('R');
        for (int k = 2; k <= 85; ++k) {
            module->core.setReg(k, 0);
        }
        for (int k = 2; k <= 5; ++k) {
            module->core.setReg(k, static_cast<std::int16_t>(200 + k)); // temperatures
        }
        for (int k = 20; k <= 27; ++k) {
            module->core.setReg(k, static_cast<std::int16_t>(100 + k)); // set points
        }
        for (int k = 44; k <= 47; ++k) {
            module->core.setReg(k, 20); // control cycle 1..60
        }
        module->core.setReg(48, rtd ? 34 : 2);
        module->core.setReg(50, 5); // limiting 1..10
        module->core.setReg(59, 2); // control hysteresis 1..50
        module->core.setReg(60, 2); // alarm hysteresis 1..50
        module->core.setReg(77, 1); // station
        module->core.setReg(78, 4); // 19200
        module->core.setReg(81, 0); // n,8,1
        for (int k = 82; k <= 85; ++k) {
            module->core.setReg(k, rtd ? 34 : 2);
        }
        for (int k = 0; k < 80; ++k) {
            module->core.setCoil(k, false);
        }
        ModuleVer[0] = version;
        NameSearchRow(model);
        return *module;
    }

    // Opens the row's window as the search window does, without waiting for the poll.
    K4210* Open() { return OpenRow(window); }
    // Opens it and waits until the filling phase is over and one more tick has run.
    K4210* OpenReady() {
        K4210* w = Open();
        if (w == nullptr || !UntilReady()) {
            return nullptr;
        }
        Tick();
        return w;
    }

    bool UntilReady(double limitMs = 10'000) { return UntilFilled(window, limitMs); }

    QWidget* C(std::string_view array, int index = -1) const {
        return window->Control(array, index);
    }
    QLineEdit* Box(int index) const { return window->Get<QLineEdit>("TextDReg", index); }
    QComboBox* InType(int index) const { return window->Get<QComboBox>("ComboxDInType", index); }
    bool Shown(std::string_view array, int index = -1) const {
        return !C(array, index)->isHidden();
    }

    QPointer<K4210> window;
};

} // namespace ktrf::k4210test

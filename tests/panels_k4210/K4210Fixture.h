#pragma once

// The K4210 window on a simulated K4210T or K4210R module, on virtual time.

#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/OpenPanel.h"
#include "panels/k4210/K4210.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "support/SimModule.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace ktrf::k4210test {

class K4210Test : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        search = std::make_unique<FormFind>();
        search->hide();
    }
    void TearDown() override {
        if (window) {
            delete window.data();
        }
        UnloadTxComm();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        search.reset();
        module.reset();
        Language = 0;
    }

    // A module at station 1, 19200 baud, "n,8,1", holding settings the window accepts, and
    // search row 0 naming it with the version the search read.
    testsupport::SimModule& AddModule(const char* model = "K4210T", std::int16_t version = 226) {
        const auto* m = testsupport::FindModel(QString::fromLatin1(model));
        module = std::make_unique<testsupport::SimModule>(
            sim.line, m->code, 1, *platform::parseLineSettings(QStringLiteral("19200,n,8,1")));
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
        SelModule = 0;
        ModuleName[0] = QString::fromLatin1(model);
        ModuleVer[0] = version;
        ModuleAddr[0] = QStringLiteral("1");
        ModuleBaud[0] = 19200;
        ModuleFormat[0] = QStringLiteral("n,8,1");
        SetRegRange(ModuleName[0]);
        InitMonitorFlags();
        return *module;
    }

    // Opens the row's window as the search window does, without waiting for the poll.
    K4210* Open() {
        window = dynamic_cast<K4210*>(OpenPanelWindow(0));
        return window;
    }
    // Opens it and waits until the filling phase is over and one more tick has run.
    K4210* OpenReady() {
        K4210* w = Open();
        if (w == nullptr || !UntilReady()) {
            return nullptr;
        }
        Tick();
        return w;
    }

    bool AdvanceUntil(const std::function<bool()>& done, double limitMs) {
        return sim.clock.advanceUntil(done, static_cast<platform::sim::SimClock::Nanos>(
                                                limitMs * platform::sim::SimClock::kMs));
    }
    bool UntilReady(double limitMs = 10'000) {
        return AdvanceUntil([this] { return window && !window->filling(); }, limitMs);
    }
    bool UntilIdle(double limitMs = 20'000) {
        return AdvanceUntil([] { return CommStep == 0; }, limitMs);
    }
    void Tick(int n = 1) { sim.clock.advanceMs(100.0 * n); }

    // Requests of one function sent from index `from` on.
    std::vector<QByteArray> Sent(int function, std::size_t from = 0) const {
        std::vector<QByteArray> out;
        const auto& all = sim.line.sent();
        for (std::size_t i = from; i < all.size(); ++i) {
            if (all[i].bytes.size() > 1 &&
                static_cast<std::uint8_t>(all[i].bytes.at(1)) == function) {
                out.push_back(all[i].bytes);
            }
        }
        return out;
    }

    QWidget* C(std::string_view array, int index = -1) const {
        return window->Control(array, index);
    }
    QLineEdit* Box(int index) const { return window->Get<QLineEdit>("TextDReg", index); }
    QComboBox* InType(int index) const { return window->Get<QComboBox>("ComboxDInType", index); }
    bool Shown(std::string_view array, int index = -1) const {
        return !C(array, index)->isHidden();
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<FormFind> search;
    std::unique_ptr<testsupport::SimModule> module;
    QPointer<K4210> window;
};

} // namespace ktrf::k4210test

#pragma once

// The bench a parameter-window test stands on: the simulated platform, a simulated module at
// station 1, 19200,n,8,1, search row 0 naming it, and virtual time to poll it on.

#include "panels/OpenPanel.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "support/QStringPrinter.h"
#include "support/SimModule.h"

#include <QByteArray>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ktrf::testsupport {

class PanelWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kPort = "Simulated RS-485 adapter (COM1)";

    // A window opened from the search results hides the search window, so most tests want one;
    // a window loaded on its own does not.
    explicit PanelWindowFixture(bool withSearch = true) : withSearch_(withSearch) {}

    void SetUp() override;
    // The window must be gone before this runs: closing it may still talk to the engine.
    void TearDown() override;

    // A module of `model` at station 1, 19200,n,8,1 on the simulated line.
    SimModule& AddSimModule(const char* model, int responseDelayMs = 0);
    // Search row 0 as the search window leaves it for that module, named `rowName`, with the
    // register ranges of `model`; false when the model has none.
    static bool NameSearchRow(const QString& rowName, const QString& model);
    static bool NameSearchRow(const char* model) {
        return NameSearchRow(QString::fromLatin1(model), QString::fromLatin1(model));
    }

    // Opens search row 0's window the way the search window does.
    template <class Window> static Window* OpenRow(QPointer<Window>& into);

    bool AdvanceUntil(const std::function<bool()>& done, double limitMs);
    // Until the window has left its filling phase.
    template <class Window> bool UntilFilled(const QPointer<Window>& w, double limitMs) {
        return AdvanceUntil([&w] { return w && !w->filling(); }, limitMs);
    }
    bool UntilIdle(double limitMs = 20'000);
    void Tick(int n = 1);

    // Requests of one function sent from index `from` on.
    std::vector<QByteArray> Sent(int function, std::size_t from = 0) const;
    // The value the last write-multiple-registers request sent from index `from` on carried
    // for register `reg`, if one carried it.
    std::optional<std::int16_t> WrittenRegister(int reg, std::size_t from = 0) const;
    // Write-single-coil requests sent from index `from` on: {coil, on}.
    std::vector<std::pair<int, bool>> CoilWrites(std::size_t from = 0) const;

    platform::sim::SimPlatform sim;
    std::unique_ptr<FormFind> search;
    std::unique_ptr<SimModule> module;

private:
    bool withSearch_;
};

template <class Window> Window* PanelWindowFixture::OpenRow(QPointer<Window>& into) {
    into = dynamic_cast<Window*>(OpenPanelWindow(0));
    return into.data();
}

// A left-button press and release at `at`, as the user's click arrives.
void MouseClick(QWidget* target, QPointF at);

} // namespace ktrf::testsupport

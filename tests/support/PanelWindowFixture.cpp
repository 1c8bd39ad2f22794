/*
 * Sets up and tears down the bench for parameter-window tests, and reads back what the program
 * sent on the simulated line. SetUp resets the shared state and points the port name at the
 * simulated adapter; AddSimModule and NameSearchRow then put a module on the line and fill search
 * row 0 for it, after which a test opens a window and moves virtual time with AdvanceUntil,
 * UntilIdle or Tick. Sent, WrittenRegister and CoilWrites scan the line's record of sent requests
 * from an index the test took earlier, telling requests apart by the function code in byte 1.
 * TearDown unloads the engine and runs deferred deletions before it drops the search window and
 * the module.
 */
#include "PanelWindowFixture.h"

#include "common/ModelTable.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <stdexcept>
#include <string>

namespace ktrf::testsupport {

void PanelWindowFixture::SetUp() {
    ResetSharedState();
    ComName = QString::fromLatin1(kPort);
    if (withSearch_) {
        search = std::make_unique<FormFind>();
        search->hide();
    }
}

void PanelWindowFixture::TearDown() {
    UnloadTxComm();
    // Objects queued with deleteLater are deleted here, before the search window and the module
    // are released below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    search.reset();
    module.reset();
}

SimModule& PanelWindowFixture::AddSimModule(const char* model, int responseDelayMs) {
    const auto* m = FindModel(QString::fromLatin1(model));
    // An unknown model name throws, naming the model, instead of building a module without a model
    // code.
    if (m == nullptr) {
        throw std::invalid_argument(std::string("no such model: ") + model);
    }
    // Station 1 on port 1 of the simulated line, at the same 19200,n,8,1 that NameSearchRow writes
    // into row 0, so the program's requests reach it.
    module = std::make_unique<SimModule>(
        sim.line, m->code, 1, *platform::parseLineSettings(QStringLiteral("19200,n,8,1")), 1,
        responseDelayMs);
    return *module;
}

bool PanelWindowFixture::NameSearchRow(const QString& rowName, const QString& model) {
    // Row 0's globals are filled as the search window leaves them: row 0 selected, station "1",
    // 19200 baud, format "n,8,1"; whether SetRegRange knew the model is the result.
    SelModule = 0;
    ModuleName[0] = rowName;
    ModuleAddr[0] = QStringLiteral("1");
    ModuleBaud[0] = 19200;
    ModuleFormat[0] = QStringLiteral("n,8,1");
    const bool known = SetRegRange(model);
    InitMonitorFlags();
    return known;
}

bool PanelWindowFixture::AdvanceUntil(const std::function<bool()>& done, double limitMs) {
    // The limit goes from milliseconds to clock nanoseconds before the cast, so a fraction such as
    // 2.5 ms is kept as 2.5 * kMs.
    return sim.clock.advanceUntil(
        done, static_cast<platform::sim::SimClock::Nanos>(limitMs * platform::sim::SimClock::kMs));
}

bool PanelWindowFixture::UntilIdle(double limitMs) {
    // Idle means the engine's CommStep is back at 0; the limit defaults to 20'000 ms of virtual
    // time.
    return AdvanceUntil([] { return CommStep == 0; }, limitMs);
}

void PanelWindowFixture::Tick(int n) {
    // Each tick is 100 ms of virtual time: Tick(3) advances 300 ms.
    sim.clock.advanceMs(100.0 * n);
}

std::vector<QByteArray> PanelWindowFixture::Sent(int function, std::size_t from) const {
    std::vector<QByteArray> out;
    const auto& all = sim.line.sent();
    for (std::size_t i = from; i < all.size(); ++i) {
        // Byte 1 of a request is its function code; a block shorter than two bytes has none and is
        // skipped.
        if (all[i].bytes.size() > 1 && static_cast<std::uint8_t>(all[i].bytes.at(1)) == function) {
            out.push_back(all[i].bytes);
        }
    }
    return out;
}

std::optional<std::int16_t> PanelWindowFixture::WrittenRegister(int reg, std::size_t from) const {
    const auto byte = [](const QByteArray& b, int i) { return static_cast<std::uint8_t>(b.at(i)); };
    std::optional<std::int16_t> value;
    // Requests are read in order and a later one overwrites `value`, so the last write carrying
    // `reg` wins.
    for (const QByteArray& b : Sent(0x10, from)) {
        if (b.size() < 9) {
            continue;
        }
        // Layout: station, 0x10, start high/low, count high/low, byte count, then the values from
        // byte 7; with start 100, count 3 and reg 102, k is 2 and the value comes from bytes 11
        // and 12.
        const int start = (byte(b, 2) << 8) | byte(b, 3);
        const int count = (byte(b, 4) << 8) | byte(b, 5);
        const int k = reg - start;
        // The size test keeps the low byte at 8 + 2k inside the block when the count claims more
        // registers than were sent.
        if (k >= 0 && k < count && 8 + 2 * k < b.size()) {
            value = static_cast<std::int16_t>((byte(b, 7 + 2 * k) << 8) | byte(b, 8 + 2 * k));
        }
    }
    return value;
}

std::vector<std::pair<int, bool>> PanelWindowFixture::CoilWrites(std::size_t from) const {
    std::vector<std::pair<int, bool>> out;
    const auto& all = sim.line.sent();
    for (std::size_t i = from; i < all.size(); ++i) {
        const QByteArray& b = all[i].bytes;
        // A write-single-coil request is 8 bytes: station, 0x05, coil high/low, value high/low,
        // CRC; a value high byte of 0xFF counts as on, any other as off.
        if (b.size() == 8 && static_cast<std::uint8_t>(b.at(1)) == 0x05) {
            const int coil =
                (static_cast<std::uint8_t>(b.at(2)) << 8) | static_cast<std::uint8_t>(b.at(3));
            out.emplace_back(coil, static_cast<std::uint8_t>(b.at(4)) == 0xFF);
        }
    }
    return out;
}

void MouseClick(QWidget* target, QPointF at) {
    const QPointF global = target->mapToGlobal(at);
    // The press carries the left button as held; the release carries no button held, as after a
    // real release.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Both events are delivered synchronously, press first, so the click has been handled when
    // this returns.
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace ktrf::testsupport

// The search engine's identification reply: a block arrives while a station's answer is
// awaited. Only the next free result row may be filled, and only from an intact read reply
// that names a known model; every other row and the list stay as they were.

#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "common/ByteOrder.h"
#include "common/Crc16.h"
#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/FindTxComm.h"
#include "search/FormFind.h"

#include <QApplication>
#include <QListWidget>

using namespace ktrf;
using fuzz::Check;
using fuzz::kLine;

namespace {

// Snapshot of the five per-row result arrays; the defaulted == compares every field of every row,
// so a store into any row shows.
struct Rows {
    std::array<QString, kModuleRows> name, addr, format;
    std::array<std::int16_t, kModuleRows> ver;
    std::array<std::int32_t, kModuleRows> baud;
    bool operator==(const Rows&) const = default;
};

// Aggregate order is name, addr, format, ver, baud, matching the member declarations above.
Rows Current() {
    return {ModuleName, ModuleAddr, ModuleFormat, ModuleVer, ModuleBaud};
}

struct Rig {
    Rig() {
        app = fuzz::MakeOffscreenApp("fuzz_search_reply");
        sim = std::make_unique<platform::sim::SimPlatform>();
        // The shared state is reset before the port is named, so the form starts from known
        // values.
        ResetSharedState();
        ComName = sim->ports.deviceNames.front();
        form = std::make_unique<FormFind>();
    }
    // A search at 19200 n,8,1 whose ticks are held, so only the receive handler runs.
    FindTxComm& engine() {
        // A new search is started when none is loaded or the list is full, since a full list
        // leaves no free row to check.
        if (form->Engine() == nullptr || !form->Engine()->Loaded() ||
            form->List1->count() >= kModuleRows) {
            BaudMask = 8;
            FormatMask = 1;
            SearchRange = 0;
            form->CommandFind_Click();
            // Simulated time runs up to 2000 ms until the search opens port 1; if it never does,
            // Check aborts.
            Check(sim->clock.advanceUntil([this] { return sim->line.openCount(1) == 1; },
                                          2000 * platform::sim::SimClock::kMs));
            form->Engine()->Timer1.setEnabled(false);
        }
        return *form->Engine();
    }
    std::unique_ptr<QApplication> app;
    std::unique_ptr<platform::sim::SimPlatform> sim;
    std::unique_ptr<FormFind> form;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    FindTxComm& engine = rig.engine();
    fuzz::FuzzInput in(data, size);
    // Seven inputs in eight deliver while an answer is awaited (CommState 4 below); the rest check
    // that an unawaited block stores nothing.
    const bool awaited = in.byte() % 8 != 0;
    QByteArray block = in.bytes(255) + in.bytes(255);
    if (block.isEmpty()) {
        return 0;
    }
    const std::uint8_t shape = block.at(0);
    // An odd first byte on a block of 4 or more forces function 0x03 and a fresh CRC; bit 1 on 9
    // or more bytes also puts a known model code in bytes 3 and 4, with entry shape >> 2 modulo
    // the table size, e.g. shape 0x0B picks entry 2.
    if (block.size() >= 4 && (shape & 1) != 0) {
        // Often a well-formed read reply, and often one naming a known model.
        block[1] = 0x03;
        if (block.size() >= 9 && (shape & 2) != 0) {
            const auto& models = ModelCode();
            const auto code = models[static_cast<std::size_t>(shape >> 2) % models.size()].code;
            block[3] = static_cast<char>((code >> 8) & 0xFF);
            block[4] = static_cast<char>(code & 0xFF);
        }
        block.chop(2);
        const auto crc = CRC16(block, static_cast<std::int32_t>(block.size()));
        block.append(static_cast<char>(crc[1]));
        block.append(static_cast<char>(crc[0]));
    }

    const Rows before = Current();
    const int row = rig.form->List1->count();
    const auto n = block.size();
    const auto b = [&block](int i) { return static_cast<std::uint8_t>(block.at(i)); };
    // Intact means 4 to 511 bytes whose CRC over the whole block, trailer included, comes out
    // zero.
    const bool intact = n >= 4 && n < 512 && [&] {
        const auto crc = CRC16(block, static_cast<std::int32_t>(n));
        return crc[0] == 0 && crc[1] == 0;
    }();
    // At least 7 bytes are needed so that the version bytes 5 and 6 exist.
    const ModelCodeEntry* model = awaited && intact && b(1) == 0x03 && n >= 7
                                      ? FindModelCode(BytesToInt(b(3), b(4)))
                                      : nullptr;
    Rows expected = before;
    // The filled row takes the 19200 and n,8,1 line the search was started on.
    if (model != nullptr && row < kModuleRows) {
        const auto r = static_cast<std::size_t>(row);
        expected.name[r] = QString::fromLatin1(model->name);
        expected.addr[r] = QString::number(b(0));
        expected.ver[r] = BytesToInt(b(5), b(6));
        expected.baud[r] = 19200;
        expected.format[r] = QStringLiteral("n,8,1");
    }

    CommState = awaited ? 4 : 0;
    // The threshold equals the block length, and the clock runs for the block plus two characters
    // of wire time, so the handler sees the whole block.
    engine.MSCommZ.setRThreshold(static_cast<int>(n));
    rig.sim->line.peerSend(1, block, kLine);
    rig.sim->clock.advance(platform::sim::SimSerialLine::wireTime(static_cast<int>(n) + 2, kLine));

    Check(Current() == expected);
    // The list grows by exactly one row only when a row was expected to fill.
    Check(rig.form->List1->count() == row + (model != nullptr && row < kModuleRows ? 1 : 0));
    return 0;
}

// The engine window's receive handler on the simulated line: a block arrives while any
// request is pending. Shadow copies of the register images show that nothing is stored
// outside the slots the reply checks allow, and that those hold the reply's values.

#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "common/Crc16.h"
#include "common/SharedState.h"
#include "engine/TxComm.h"
#include "platform/sim/SimPlatform.h"

#include <QApplication>

using namespace ktrf;
using fuzz::Check;
using fuzz::kLine;

namespace {

struct Rig {
    Rig() {
        app = fuzz::MakeOffscreenApp("fuzz_engine_reply");
        sim = std::make_unique<platform::sim::SimPlatform>();
        engine = std::make_unique<TxComm>();
        QString com = sim->ports.deviceNames.front(), settings = QStringLiteral("19200,n,8,1"),
                tt = QStringLiteral("400"), address = QStringLiteral("1");
        ComName = com;
        Check(engine->StartComm(com, settings, tt, address));
        // Ticks must not send meanwhile: only the receive handler runs.
        CommRun = false;
    }
    std::unique_ptr<QApplication> app;
    std::unique_ptr<platform::sim::SimPlatform> sim;
    std::unique_ptr<TxComm> engine;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Rig rig;
    fuzz::FuzzInput in(data, size);
    CommStep = in.byte() % 4 == 0 ? 5 : 0;
    CommState = in.byte() % 4 == 0 ? in.byte() : 4;
    SlaveAddr = static_cast<std::int16_t>(in.byte());
    TxFunc = in.byte();
    ReqCount = in.byte() % 8 == 0 ? static_cast<std::int32_t>(in.u32()) : in.u16() % 600;
    TxBuf = in.bytes(12);
    QByteArray block = in.bytes(255) + in.bytes(255);
    if (block.isEmpty()) {
        return 0;
    }
    if (block.size() >= 4 && (static_cast<std::uint8_t>(block.at(0)) & 1) != 0) {
        block[0] = static_cast<char>(SlaveAddr);
        block[1] = static_cast<char>(TxFunc);
        block.chop(2);
        const auto crc = CRC16(block, static_cast<std::int32_t>(block.size()));
        block.append(static_cast<char>(crc[1]));
        block.append(static_cast<char>(crc[0]));
    }
    // Random register contents, so that a value stored in the wrong slot shows.
    for (std::size_t k = 0; k < DReg.size(); k += 97) {
        DReg[k] = static_cast<std::int16_t>(in.u16() ^ k);
        MReg[k] = !MReg[k];
    }

    ReplyContext context;
    context.commStep = CommStep;
    context.commState = CommState;
    context.slaveAddr = SlaveAddr;
    context.txFunc = TxFunc;
    context.txBuf = TxBuf;
    context.reqCount = ReqCount;
    const ReplyVerdict v = JudgeReply(context, block);

    auto registers = DReg;
    auto coils = MReg;
    const auto dMonitor = DMonitor;
    const auto mMonitor = MMonitor;
    if (v.outcome == ReplyVerdict::Accepted) {
        std::copy(v.registers.begin(), v.registers.end(), registers.begin() + v.start);
        std::copy(v.coils.begin(), v.coils.end(), coils.begin() + v.start);
    }

    rig.engine->MSCommZ.setRThreshold(static_cast<int>(block.size()));
    rig.sim->line.peerSend(1, block, kLine);
    rig.sim->clock.advance(
        platform::sim::SimSerialLine::wireTime(static_cast<int>(block.size()) + 2, kLine));

    Check(DReg == registers);
    Check(MReg == coils);
    Check(DMonitor == dMonitor && MMonitor == mMonitor);
    switch (v.outcome) {
    case ReplyVerdict::Dropped:
        Check(CommState == context.commState);
        break;
    case ReplyVerdict::ChangeAnswer:
    case ReplyVerdict::Accepted:
        Check(CommState == 2);
        break;
    case ReplyVerdict::Rejected:
    case ReplyVerdict::UnknownAccept:
        Check(CommState == 1);
        break;
    }
    return 0;
}

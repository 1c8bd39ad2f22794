// The reply checks against a random pending request: whatever arrives, a verdict stores only
// what an intact reply from the awaited station with the awaited function carries, at the
// request's start, and never past the images.

#include "FuzzHarness.h"
#include "FuzzInput.h"
#include "common/ByteOrder.h"
#include "common/Crc16.h"
#include "engine/RtuFrames.h"

using namespace ktrf;
using fuzz::Check;

namespace {

bool Intact(const QByteArray& b) {
    if (b.size() < 4) {
        return false;
    }
    const auto crc = CRC16(b, static_cast<std::int32_t>(b.size()));
    return crc[0] == 0 && crc[1] == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    ReplyContext c;
    c.receiveEvent = in.byte() % 8 != 0;
    c.commStep = in.byte();
    c.commState = in.byte() % 2 == 0 ? 4 : in.byte();
    c.slaveAddr = in.byte() % 4 == 0 ? static_cast<std::int32_t>(in.u32()) : in.byte();
    c.txFunc = in.byte();
    // Mostly small counts, sometimes anything an int holds.
    c.reqCount = in.byte() % 4 == 0 ? static_cast<std::int32_t>(in.u32()) : in.u16() % 700;
    c.txBuf = in.bytes(12);
    QByteArray block = in.rest();
    // Help the fuzzer past the CRC: often the block is a well-formed reply.
    if (block.size() >= 4 && (static_cast<std::uint8_t>(block.at(0)) & 1) != 0) {
        block[0] = static_cast<char>(c.slaveAddr);
        block[1] = static_cast<char>(c.txFunc);
        block.chop(2);
        const auto crc = CRC16(block, static_cast<std::int32_t>(block.size()));
        block.append(static_cast<char>(crc[1]));
        block.append(static_cast<char>(crc[0]));
    }

    const ReplyVerdict v = JudgeReply(c, block);
    const std::size_t stored = v.registers.size() + v.coils.size();
    Check(v.start + stored <= 65536U);
    // While a communication change waits, any block is its answer; otherwise only a block
    // that comes while a reply is awaited counts.
    const bool change = c.receiveEvent && c.commStep == 5;
    const bool awaited = c.receiveEvent && !change && c.commState == 4;
    Check((v.outcome == ReplyVerdict::ChangeAnswer) == change);
    // A rejection always says why, and only a rejection does.
    Check((v.outcome == ReplyVerdict::Rejected) == (v.why != ReplyVerdict::Why::None));
    switch (v.outcome) {
    case ReplyVerdict::Dropped:
        Check(!awaited);
        Check(stored == 0);
        break;
    case ReplyVerdict::ChangeAnswer:
        Check(stored == 0);
        break;
    case ReplyVerdict::Rejected:
        Check(awaited);
        Check(stored == 0);
        break;
    case ReplyVerdict::Accepted:
    case ReplyVerdict::UnknownAccept: {
        Check(awaited && Intact(block));
        Check(static_cast<std::uint8_t>(block.at(0)) == static_cast<std::uint8_t>(c.slaveAddr));
        Check(static_cast<std::uint8_t>(block.at(1)) == c.txFunc);
        if (stored == 0) {
            break;
        }
        // Values only from a read reply, at the request's start, as many as asked (or up to
        // the end of the images), each the one the reply carries.
        Check(c.txBuf.size() >= 4);
        const std::uint32_t start = (static_cast<std::uint8_t>(c.txBuf.at(2)) << 8) |
                                    static_cast<std::uint8_t>(c.txBuf.at(3));
        Check(v.start == start);
        const std::int64_t want = std::min<std::int64_t>(c.reqCount, 65536 - start);
        Check(static_cast<std::int64_t>(stored) == want);
        for (std::size_t k = 0; k < v.registers.size(); ++k) {
            Check(c.txFunc == 0x03);
            const auto at = static_cast<qsizetype>(3 + 2 * k);
            Check(v.registers[k] == BytesToInt(static_cast<std::uint8_t>(block.at(at)),
                                               static_cast<std::uint8_t>(block.at(at + 1))));
        }
        for (std::size_t k = 0; k < v.coils.size(); ++k) {
            Check(c.txFunc == 0x01);
            const auto byte =
                static_cast<std::uint8_t>(block.at(static_cast<qsizetype>(3 + k / 8)));
            Check(v.coils[k] == (((byte >> (k % 8)) & 1) != 0));
        }
        break;
    }
    }
    return 0;
}

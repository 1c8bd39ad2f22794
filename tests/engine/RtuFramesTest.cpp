/*
 * Checks the RTU request builders byte for byte, the baud and format code tables, the
 * monitored-address search and JudgeReply's verdicts on replies. Fixed tables pin exact frames and
 * verdicts. The last test feeds 20000 random blocks and contexts to JudgeReply and checks only the
 * rules that must hold for any input: nothing is stored past address 65535, and a reply is
 * accepted only when it is an intact frame from the awaited station with the awaited function.
 */
#include "engine/RtuFrames.h"

#include "common/Crc16.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace ktrf {
namespace {

QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// Appends the two CRC bytes, so that a hex body becomes an intact frame.
QByteArray withCrc(const char* text) {
    QByteArray f = hex(text);
    AppendCrc(f);
    return f;
}

// ---------------------------------------------------------------------------------------
// Requests, byte for byte (CRCs computed independently).

struct FrameCase {
    const char* name;
    RtuRequest request;
    const char* bytes;
    // The expected receive threshold. For reads it is the full reply length: 32 registers give 3
    // header bytes + 64 data bytes + 2 CRC bytes = 69, and 80 coils give 3 + 10 + 2 = 15. Every
    // write expects 8.
    int threshold;
};

std::vector<FrameCase> frameCases() {
    // Static, so the pointers handed to the write builders stay valid; -1 and 300 show up as ffff
    // and 012c in the expected frame.
    static const std::int16_t block16[16] = {-1, 300, 2,  3,  4,  5,  6,  7,
                                             8,  9,   10, 11, 12, 13, 14, 15};
    static const std::int16_t single[1] = {-5};
    static bool coils16[16] = {};
    coils16[0] = coils16[2] = coils16[8] = coils16[15] = true; // coils 64, 66, 72, 79
    static bool coils20[20];
    std::fill(std::begin(coils20), std::end(coils20), true);
    return {
        {"Registers0To31", ReadRegistersRequest(1, 0, 32), "0103000000204412", 69},
        {"Coils0To79", ReadCoilsRequest(1, 0, 80), "0101000000503c36", 15},
        {"Registers96To99", ReadRegistersRequest(1, 96, 4), "0103006000044417", 13},
        {"StartOfMinusOne", ReadRegistersRequest(7, -1, 1), "0703ffff00018448", 7},
        {"Block16", WriteRegistersRequest(1, 84, block16, 16),
         "01100054001020ffff012c00020003000400050006000700080009000a000b000c000d000e000f51a2", 8},
        {"SingleRegisterBlock", WriteRegistersRequest(1, 52, single, 1), "01100034000102fffba257",
         8},
        {"Coils64To79", WriteCoilsRequest(1, 64, coils16, 16), "010f004000100205812fd0", 8},
        {"Coils64To83", WriteCoilsRequest(1, 64, coils20, 20), "010f0040001403ffff0f2075", 8},
        {"Coil40On", WriteCoilRequest(1, 40, true), "01050028ff000c32", 8},
        {"Coil40Off", WriteCoilRequest(1, 40, false), "0105002800004dc2", 8},
        {"CommParamWrite", CommParamWrite(1, 5, 3, 20, 0), "0110005f00050a0005000300000014000012f3",
         8},
    };
}

TEST(RtuFrames, EveryRequestByteForByte) {
    for (const FrameCase& c : frameCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.frame.toHex(), QByteArray(c.bytes));
        EXPECT_EQ(c.request.threshold, c.threshold);
        EXPECT_TRUE(FrameIntact(c.request.frame));
        // A CRC run over a whole frame, CRC included, must give zero in both bytes.
        const auto crc = CRC16(c.request.frame, static_cast<std::int32_t>(c.request.frame.size()));
        EXPECT_EQ(crc[0], 0);
        EXPECT_EQ(crc[1], 0);
    }
}

// A write block longer than one frame can carry gets no frame at all: its one-byte byte count
// would otherwise wrap (above 2040 coils or 127 registers) and send a frame that lies.
TEST(RtuFrames, BlocksBeyondOneWriteFrameGetNoFrame) {
    std::vector<std::int16_t> values(300, 0);
    std::unique_ptr<bool[]> coils(new bool[2100]());
    // The largest accepted blocks, 123 registers and 1968 coils, each carry 246 data bytes in a
    // 255-byte frame: 7 header bytes, 246 data bytes and 2 CRC bytes. One register or coil more
    // yields an empty frame, as does a negative count.
    const struct {
        const char* name;
        RtuRequest request;
        int frameBytes; // 0: no frame
    } cases[] = {
        {"123 registers", WriteRegistersRequest(1, 0, values.data(), 123), 2 * 123 + 9},
        {"124 registers", WriteRegistersRequest(1, 0, values.data(), 124), 0},
        {"128 registers", WriteRegistersRequest(1, 0, values.data(), 128), 0},
        {"1968 coils", WriteCoilsRequest(1, 0, coils.get(), 1968), 246 + 9},
        {"1969 coils", WriteCoilsRequest(1, 0, coils.get(), 1969), 0},
        {"2041 coils", WriteCoilsRequest(1, 0, coils.get(), 2041), 0},
        {"negative count", WriteCoilsRequest(1, 0, coils.get(), -1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.request.frame.size(), c.frameBytes);
        if (c.frameBytes > 0) {
            // Byte 6 is the byte count; it follows station, function, start and count.
            EXPECT_EQ(static_cast<std::uint8_t>(c.request.frame.at(6)), c.frameBytes - 9);
        }
    }
}

TEST(RtuFrames, CodeTables) {
    // Code n maps to rates[n] in both directions, and BaudFromPendingCode turns a pending code
    // into its rate.
    const int rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    const char* formats[] = {"n,8,1", "n,8,2", "o,8,1", "e,8,1"};
    for (int code = 0; code < 8; ++code) {
        EXPECT_EQ(BaudRateOfCode(code), rates[code]);
        EXPECT_EQ(BaudCodeOf(rates[code]), code);
        EXPECT_EQ(BaudFromPendingCode(code), rates[code]);
    }
    for (int code = 0; code < 4; ++code) {
        EXPECT_EQ(FormatOfCode(code), QLatin1String(formats[code]));
        EXPECT_EQ(FormatCodeOf(QLatin1String(formats[code])), code);
        EXPECT_EQ(FormatFromPendingCode(QString::number(code)), QLatin1String(formats[code]));
    }
    // A row that already holds line settings is left as it is.
    EXPECT_EQ(BaudFromPendingCode(19200), 19200);
    EXPECT_EQ(BaudFromPendingCode(8), 8);
    EXPECT_EQ(FormatFromPendingCode(QStringLiteral("n,8,1")), QStringLiteral("n,8,1"));
    EXPECT_EQ(FormatFromPendingCode(QStringLiteral("4")), QStringLiteral("4"));
    // A rate or format with no code gives -1.
    EXPECT_EQ(BaudCodeOf(14400), -1);
    EXPECT_EQ(FormatCodeOf(QStringLiteral("n,7,1")), -1);
}

TEST(RtuFrames, MonitoredWindows) {
    auto flags = std::make_unique<FlagArray>();
    for (int i : {3, 5, 40, 41, 200, 65535}) {
        (*flags)[static_cast<std::size_t>(i)] = true;
    }
    EXPECT_EQ(FindNextMonitored(0, *flags), 3);
    // A negative start is searched from 0.
    EXPECT_EQ(FindNextMonitored(-7, *flags), 3);
    EXPECT_EQ(FindNextMonitored(6, *flags), 40);
    EXPECT_EQ(FindNextMonitored(201, *flags), 65535);
    // A start past the last address finds nothing.
    EXPECT_EQ(FindNextMonitored(65536, *flags), -1);
    (*flags)[65535] = false;
    EXPECT_EQ(FindNextMonitored(201, *flags), -1);

    // The window runs from the start for the given width and is cut at the bound. Start 3 with
    // width 32 covers 3..34, whose last flag is 5; width 39 reaches 41.
    EXPECT_EQ(LastMonitoredInWindow(3, *flags, 32, 99), 5);
    EXPECT_EQ(LastMonitoredInWindow(3, *flags, 39, 99), 41);
    EXPECT_EQ(LastMonitoredInWindow(3, *flags, 38, 99), 40);
    EXPECT_EQ(LastMonitoredInWindow(3, *flags, 32, 4), 3);   // above the bound: skipped
    EXPECT_EQ(LastMonitoredInWindow(40, *flags, 1, 99), 40); // a window of one
    EXPECT_EQ(LastMonitoredInWindow(200, *flags, 32, 99), 200);
    // Address 65535 was cleared above, so nothing later is flagged and the start itself comes
    // back, even though 65530 is not flagged.
    EXPECT_EQ(LastMonitoredInWindow(65530, *flags, 512, 70000), 65530);
}

// ---------------------------------------------------------------------------------------
// Reply judgement.

struct ReplyCase {
    const char* name;
    ReplyContext context;
    QByteArray block;
    ReplyVerdict::Outcome outcome;
    ReplyVerdict::Why why = ReplyVerdict::Why::None;
    std::uint32_t start = 0;
    std::vector<std::int16_t> registers = {};
    std::vector<bool> coils = {};
};

// commState 4 marks a request that awaits its answer. txBuf is the request with its CRC, and the
// reply's start address is taken from it.
ReplyContext awaiting(std::uint8_t function, const char* request, std::int32_t count) {
    ReplyContext c;
    c.commState = 4;
    c.slaveAddr = 1;
    c.txFunc = function;
    c.txBuf = withCrc(request);
    c.reqCount = count;
    return c;
}

// A valid read reply of `total` bytes: station 1, function 03, the given registers, padding.
QByteArray paddedReply(int total) {
    // 8000 and 7fff are the registers -32768 and 32767. total - 9 bytes of 0x11 fill the rest,
    // e.g. 502 bytes for 511, while the byte count stays 4, so the padding lies after the declared
    // values.
    QByteArray f = hex("01030480007fff");
    f.append(QByteArray(total - 2 - static_cast<int>(f.size()), '\x11'));
    AppendCrc(f);
    return f;
}

std::vector<ReplyCase> replyCases() {
    // Each variant changes one field of the register context, so a single rule decides its row.
    const ReplyContext regs = awaiting(0x03, "010300140002", 2);
    ReplyContext notReceive = regs;
    notReceive.receiveEvent = false;
    ReplyContext idle = regs;
    idle.commState = 0;
    ReplyContext accepted = regs;
    accepted.commState = 2;
    ReplyContext change = regs;
    // commStep 5 turns any block, even garbage, into ChangeAnswer.
    change.commStep = 5;
    ReplyContext unknown = awaiting(0x04, "010400000001", 1);
    ReplyContext edge = awaiting(0x03, "0103ffff0002", 2);
    // Start 20 comes from the request's 0014. A 511-byte block passes, and 512 fails on length.
    // Coil bytes 05 02 set coils 0, 2 and 9, low bit first, and start 9c40 must read as 40000, not
    // as a negative number. From start ffff only one of the two values fits below 65536. A count
    // of 2147483647 is rejected as too few values instead of overflowing. A one-byte request gives
    // NoRequest, and the reply with function 85 fails on function.
    return {
        {"Registers",
         regs,
         withCrc("01030480007fff"),
         ReplyVerdict::Accepted,
         {},
         20,
         {-32768, 32767}},
        {"Block511Checked",
         regs,
         paddedReply(511),
         ReplyVerdict::Accepted,
         {},
         20,
         {-32768, 32767}},
        {"Block512Rejected", regs, paddedReply(512), ReplyVerdict::Rejected,
         ReplyVerdict::Why::BlockLength},
        {"OtherStation", regs, withCrc("02030480007fff"), ReplyVerdict::Rejected,
         ReplyVerdict::Why::Station},
        {"OtherFunction", regs, withCrc("01040480007fff"), ReplyVerdict::Rejected,
         ReplyVerdict::Why::Function},
        {"BrokenCrc", regs, hex("01030480007fff0000"), ReplyVerdict::Rejected,
         ReplyVerdict::Why::Crc},
        {"ExtraByteAfterCrc", regs, withCrc("01030480007fff") + 'U', ReplyVerdict::Rejected,
         ReplyVerdict::Why::Crc},
        {"FewerValuesThanAsked", regs, withCrc("0103020005"), ReplyVerdict::Rejected,
         ReplyVerdict::Why::TooFewValues},
        {"TooShortForAFrame", regs, hex("0103"), ReplyVerdict::Rejected,
         ReplyVerdict::Why::BlockLength},
        {"Empty", regs, QByteArray(), ReplyVerdict::Rejected, ReplyVerdict::Why::BlockLength},
        {"CoilStartIsUnsigned",
         awaiting(0x01, "01019c40000a", 10),
         withCrc("0101020502"),
         ReplyVerdict::Accepted,
         {},
         40000,
         {},
         {true, false, true, false, false, false, false, false, false, true}},
        {"Coils7And8",
         awaiting(0x01, "010100000009", 9),
         withCrc("0101028001"),
         ReplyVerdict::Accepted,
         {},
         0,
         {},
         {false, false, false, false, false, false, false, true, true}},
        {"StoresNothingPast65535",
         edge,
         withCrc("01030400010002"),
         ReplyVerdict::Accepted,
         {},
         65535,
         {1}},
        {"WriteCoilsAccepted", awaiting(0x0F, "010f004000100200ff", 0), withCrc("010f00400010"),
         ReplyVerdict::Accepted},
        {"WriteRegistersAccepted", awaiting(0x10, "0110001400010200ff", 0), withCrc("011000140001"),
         ReplyVerdict::Accepted},
        {"WriteCoilAccepted", awaiting(0x05, "01050028ff00", 0), withCrc("01050028ff00"),
         ReplyVerdict::Accepted},
        {"ExceptionReplyRejected", awaiting(0x05, "01050028ff00", 0), withCrc("018502"),
         ReplyVerdict::Rejected, ReplyVerdict::Why::Function},
        {"HugeCoilCountRejected", awaiting(0x01, "010100000009", 2147483647), withCrc("0101028001"),
         ReplyVerdict::Rejected, ReplyVerdict::Why::TooFewValues},
        {"HugeRegisterCountRejected", awaiting(0x03, "010300140002", 2147483647),
         withCrc("01030480007fff"), ReplyVerdict::Rejected, ReplyVerdict::Why::TooFewValues},
        {"ReadReplyWithoutItsRequest", awaiting(0x03, "01", 2), withCrc("01030480007fff"),
         ReplyVerdict::Rejected, ReplyVerdict::Why::NoRequest},
        {"UnknownFunction", unknown, withCrc("0104020001"), ReplyVerdict::UnknownAccept},
        {"GarbageDuringChange", change, hex("deadbeef"), ReplyVerdict::ChangeAnswer},
        {"NothingAwaited", idle, withCrc("01030480007fff"), ReplyVerdict::Dropped},
        {"AlreadyAnswered", accepted, withCrc("01030480007fff"), ReplyVerdict::Dropped},
        {"NotAReceiveEvent", notReceive, withCrc("01030480007fff"), ReplyVerdict::Dropped},
    };
}

TEST(JudgeReply, Table) {
    for (const ReplyCase& c : replyCases()) {
        SCOPED_TRACE(c.name);
        const ReplyVerdict v = JudgeReply(c.context, c.block);
        EXPECT_EQ(v.outcome, c.outcome);
        EXPECT_EQ(v.why, c.why);
        // Every verdict except Dropped resets the watchdog.
        EXPECT_EQ(v.resetsWatchdog(), c.outcome != ReplyVerdict::Dropped);
        if (c.outcome == ReplyVerdict::Accepted) {
            EXPECT_EQ(v.start, c.start);
        }
        EXPECT_EQ(v.registers, c.registers);
        EXPECT_EQ(v.coils, c.coils);
    }
}

// Whatever arrives, the judgement never reads past the block, never stores past the images
// and accepts only an intact reply from the right station with the right function.
TEST(JudgeReply, ArbitraryBlocks) {
    std::mt19937 rng(12345);
    auto byte = [&rng] { return static_cast<char>(rng() & 0xFF); };
    for (int i = 0; i < 20000; ++i) {
        ReplyContext c;
        c.commState = 4;
        // Small station and count ranges, including negative counts and requests too short to hold
        // a start, reach every rejection branch.
        c.slaveAddr = static_cast<std::int32_t>(rng() % 4);
        c.txFunc = static_cast<std::uint8_t>(std::array<int, 6>{1, 3, 5, 15, 16, 4}[rng() % 6]);
        c.reqCount = static_cast<std::int32_t>(rng() % 600) - 50;
        c.txBuf.resize(static_cast<qsizetype>(rng() % 9));
        for (auto& b : c.txBuf) {
            b = byte();
        }
        QByteArray block(static_cast<qsizetype>(rng() % 80), '\0');
        for (auto& b : block) {
            b = byte();
        }
        // Half the blocks of two bytes or more get the awaited station and function and a fresh
        // CRC, so the accepting paths are reached too.
        if (block.size() >= 2 && rng() % 2) {
            block[0] = static_cast<char>(c.slaveAddr);
            block[1] = static_cast<char>(c.txFunc);
            block.chop(2);
            AppendCrc(block);
        }
        const ReplyVerdict v = JudgeReply(c, block);
        const std::size_t stored = v.registers.size() + v.coils.size();
        // Start plus the stored values never passes 65536, the size of the address images.
        EXPECT_LE(v.start + stored, 65536U);
        if (v.outcome == ReplyVerdict::Accepted || v.outcome == ReplyVerdict::UnknownAccept) {
            ASSERT_TRUE(FrameIntact(block));
            EXPECT_EQ(static_cast<std::uint8_t>(block.at(0)), c.slaveAddr);
            EXPECT_EQ(static_cast<std::uint8_t>(block.at(1)), c.txFunc);
        } else {
            // Any other outcome stores nothing.
            EXPECT_EQ(stored, 0U);
        }
    }
}

} // namespace
} // namespace ktrf

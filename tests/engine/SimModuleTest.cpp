// The simulated module must answer as a real module would, or every engine test built on it
// proves nothing.

#include "support/SimModule.h"

#include "common/Crc16.h"
#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace ktrf::testsupport {
namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces inside the table
// strings are ignored.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

// withCrc appends the frame check, so the tables stay free of CRC bytes while the compared frames
// include it.
QByteArray framed(const char* text) {
    return ModbusSlaveCore::withCrc(hex(text));
}

// The parse result is dereferenced without a check, so only well-formed settings strings may be
// passed.
platform::LineSettings settings(const char* s) {
    return *platform::parseLineSettings(QString::fromLatin1(s));
}

struct CoreCase {
    const char* name;
    const char* request; // without CRC
    const char* reply;   // without CRC; nullptr = silent
};

class CoreTable : public ::testing::TestWithParam<CoreCase> {};

// Register 0 reads as the model code and register 1 as the set version, as ModelAndVersion traces:
// 2202 then 0102. -1 in register 21 is returned as ffff. With coils 64, 66 and 72 set, a read of
// nine coils from 64 returns 05 and then 01, low bit first.
TEST_P(CoreTable, AnswersLikeAModule) {
    ModbusSlaveCore core(0x2202, 1, settings("9600,n,8,1"));
    core.setVersion(0x0102);
    core.setReg(20, 300);
    core.setReg(21, -1);
    core.setCoil(64, true);
    core.setCoil(66, true);
    core.setCoil(72, true);
    const auto& c = GetParam();
    const auto reply = core.answer(framed(c.request));
    if (!c.reply) {
        EXPECT_FALSE(reply.has_value());
        return;
    }
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->toHex(), framed(c.reply).toHex());
}

// Past the last register (99 reads, 100 does not) or the coil range, the reply is the function
// with its high bit set plus code 02. A count that is too large, a bad single-coil value, a byte
// count that disagrees with the count, or an out-of-range communication value gives code 03. An
// unsupported function gives 01. Another station or station 0 gets no reply.
INSTANTIATE_TEST_SUITE_P(
    Core, CoreTable,
    ::testing::Values(CoreCase{"ModelAndVersion", "010300000002", "01030422020102"},
                      CoreCase{"SignedValues", "010300140002", "010304012cffff"},
                      CoreCase{"CoilsPacked", "0101004000 09", "0101020501"},
                      CoreCase{"CoilsSecondByte", "010100400010", "0101020501"},
                      CoreCase{"LastRegister", "010300630001", "0103020000"},
                      CoreCase{"RegisterMissing", "010300640001", "018302"},
                      CoreCase{"RegisterRunsPastModel", "010300600005", "018302"},
                      CoreCase{"CoilMissing", "010100800001", "018102"},
                      CoreCase{"TooManyRegisters", "01030000007e", "018303"},
                      CoreCase{"SingleCoilBadValue", "010500281234", "018503"},
                      CoreCase{"SingleCoilOn", "01050028ff00", "01050028ff00"},
                      CoreCase{"WriteCoils", "010f00400010020501", "010f00400010"},
                      CoreCase{"WriteCoilsWrongByteCount", "010f0040001001 05", "018f03"},
                      CoreCase{"WriteRegisters", "011000140002040001fffe", "011000140002"},
                      CoreCase{"OtherFunction", "01040000 0001", "018401"},
                      CoreCase{"OtherStation", "020300000002", nullptr},
                      CoreCase{"Broadcast", "000500280000", nullptr},
                      CoreCase{"CommValueOutOfRange", "0110005f00050a0005000900000014 0000",
                               "019003"}),
    [](const auto& p) { return std::string(p.param.name); });

// Overwriting a byte after framing breaks the CRC, and a single byte is too short; both are
// dropped silently and neither counts as a frame taken.
TEST(ModbusSlaveCore, IgnoresABrokenFrame) {
    ModbusSlaveCore core;
    QByteArray f = framed("010300000002");
    f[2] = 1;
    EXPECT_FALSE(core.answer(f));
    EXPECT_FALSE(core.answer(hex("01")));
    EXPECT_EQ(core.framesTaken(), 0);
}

// Written values go straight into the images, and 0xfffe lands as -2. Ten coils from 64 written
// with bytes 01 02 set only coils 64 and 73.
TEST(ModbusSlaveCore, WritesLandInTheImages) {
    ModbusSlaveCore core;
    ASSERT_TRUE(core.answer(framed("011000140002040001fffe")));
    EXPECT_EQ(core.reg(20), 1);
    EXPECT_EQ(core.reg(21), -2);
    ASSERT_TRUE(core.answer(framed("010f0040000a020102")));
    EXPECT_TRUE(core.coil(64));
    EXPECT_FALSE(core.coil(65));
    EXPECT_TRUE(core.coil(73));
    // A broadcast is carried out without a reply.
    EXPECT_FALSE(core.answer(framed("00050028ff00")));
    EXPECT_TRUE(core.coil(40));
}

// The write is answered at the old station and settings, and the change only becomes pending.
// After applyPendingChange the core answers station 5, ignores station 1, and register 96 keeps
// the written code 3.
TEST(ModbusSlaveCore, CommunicationChangeWaitsForTheReply) {
    ModbusSlaveCore core(0x2200, 1, settings("19200,n,8,1"));
    // station 5, 9600 baud, delay 20 ms, even parity
    const auto reply = core.answer(framed("0110005f00050a00050003000000140003"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->toHex(), framed("0110005f0005").toHex());
    EXPECT_EQ(core.station(), 1);
    ASSERT_TRUE(core.pendingChange());
    core.applyPendingChange();
    EXPECT_EQ(core.station(), 5);
    EXPECT_EQ(core.line(), settings("9600,e,8,1"));
    EXPECT_EQ(core.responseDelayMs(), 20);
    EXPECT_EQ(core.reg(96), 3);
    EXPECT_FALSE(core.answer(framed("010300000001")));
    EXPECT_TRUE(core.answer(framed("050300000001")));
}

// This model has no communication registers, so the same write gets code 02 and leaves nothing
// pending.
TEST(ModbusSlaveCore, K4210HasNoCommunicationRegisters) {
    ModbusSlaveCore core(0x1000, 1, settings("9600,n,8,1"));
    const auto reply = core.answer(framed("0110005f00050a00050003000000140000"));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->toHex(), framed("019002").toHex());
    EXPECT_FALSE(core.pendingChange());
}

// A frame the hook claims gets no normal answer. The reply stays empty because the hook never sets
// it, while the posted change still applies later.
TEST(ModbusSlaveCore, SpecialFramesGoToTheHook) {
    ModbusSlaveCore core;
    core.setSpecialFrameHandler(
        [](const QByteArray& f, ModbusSlaveCore& c, std::optional<QByteArray>&) {
            if (static_cast<std::uint8_t>(f.at(0)) != 0xFF || f.at(1) != 0x7E) {
                return false;
            }
            c.postLineChange({9, c.line(), 0});
            return true;
        });
    EXPECT_FALSE(core.answer(framed("ff7e0901000000")));
    core.applyPendingChange();
    EXPECT_EQ(core.station(), 9);
}

class SimModuleOnLine : public ::testing::Test {
protected:
    platform::sim::SimPlatform sim;
};

// The module listens only at its own settings, so the request sent at 19200 is never heard.
TEST_F(SimModuleOnLine, AnswersAfterItsDelayAtItsSettingsOnly) {
    SimModule module(sim.line, 0x2202, 1, settings("9600,n,8,1"), 1, 10);
    platform::SerialControl port;
    port.setSettings(QStringLiteral("19200,n,8,1"));
    port.setPortOpen(true);
    port.output(framed("010300000002"));
    sim.clock.advanceMs(100);
    EXPECT_TRUE(module.heard.empty());
    port.setPortOpen(false);
    port.setSettings(QStringLiteral("9600,n,8,1"));
    port.setPortOpen(true);
    port.output(framed("010300000002"));
    // 8 bytes out and 9 back at 9600 baud take about 17.7 ms, plus the 10 ms delay.
    sim.clock.advanceMs(27);
    // 27 ms is just short of the roughly 27.7 ms total, so one reply byte is still on its way.
    EXPECT_EQ(port.inBufferCount(), 8);
    sim.clock.advanceMs(2);
    EXPECT_EQ(port.input().toHex(), framed("01030422020 0e2").toHex());
}

// The switch to the new station and settings happens only after the reply has gone out at the old
// settings, so the port at 9600 reads the whole reply.
TEST_F(SimModuleOnLine, MovesToItsNewSettingsOnceTheReplyHasLeft) {
    SimModule module(sim.line, 0x2202, 1, settings("9600,n,8,1"));
    platform::SerialControl port;
    port.setSettings(QStringLiteral("9600,n,8,1"));
    port.setPortOpen(true);
    port.output(framed("0110005f00050a00070006000000000001"));
    sim.clock.advanceMs(100);
    EXPECT_EQ(port.input().toHex(), framed("0110005f0005").toHex());
    EXPECT_EQ(module.core.station(), 7);
    EXPECT_EQ(module.core.line(), settings("57600,n,8,2"));
}

// Each fault is armed for one reply and then cleared, which is checked after the loop. Other
// station, other function and echo keep a valid CRC, so FrameIntact passes while the bytes still
// differ from the good reply.
TEST_F(SimModuleOnLine, FaultsSpoilTheReply) {
    SimModule module(sim.line, 0x2202, 1, settings("9600,n,8,1"));
    platform::SerialControl port;
    port.setPortOpen(true);
    const QByteArray request = framed("010300000002");
    const QByteArray good = framed("01030422020 0e2");
    struct Case {
        SimModule::Fault fault;
        int length;
        bool intact;
    };
    for (const Case& c :
         {Case{SimModule::Fault::BadCrc, 9, false}, Case{SimModule::Fault::OtherStation, 9, true},
          Case{SimModule::Fault::OtherFunction, 9, true}, Case{SimModule::Fault::Short, 7, false},
          Case{SimModule::Fault::OverLong, 49, false}, Case{SimModule::Fault::Echo, 8, true},
          Case{SimModule::Fault::Silent, 0, false}}) {
        module.misbehave(c.fault, 1);
        port.output(request);
        sim.clock.advanceMs(200);
        const QByteArray got = port.input();
        EXPECT_EQ(got.size(), c.length) << static_cast<int>(c.fault);
        if (c.length > 0) {
            EXPECT_EQ(FrameIntact(got), c.intact) << static_cast<int>(c.fault);
            EXPECT_NE(got, good);
        }
    }
    EXPECT_EQ(module.fault(), SimModule::Fault::None);
    // Armed without a count and delayed 300 ms, the reply is absent at 250 ms and arrives
    // unchanged by 350 ms.
    module.misbehave(SimModule::Fault::Late);
    module.lateByMs = 300;
    port.output(request);
    sim.clock.advanceMs(250);
    EXPECT_EQ(port.inBufferCount(), 0);
    sim.clock.advanceMs(100);
    EXPECT_EQ(port.input(), good);
}

} // namespace
} // namespace ktrf::testsupport

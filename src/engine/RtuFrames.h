#pragma once

// The Modbus RTU requests the engine sends and the judgement of the replies it receives, as
// pure functions of what they are given: no port, no clock, no shared state.

#include "common/FlagList.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace ktrf {

// A request ready to go out: the whole frame, CRC included, and the length of the module's
// normal reply, which becomes the receive threshold.
struct RtuRequest {
    QByteArray frame;
    int threshold = 0;
};

// Every 16-bit field is the low 16 bits of the value, high byte first, so a start of -1 goes
// out as FF FF and a register value of -5 as FF FB.
RtuRequest ReadRegistersRequest(std::uint8_t address, std::int32_t start, std::int32_t count);
RtuRequest ReadCoilsRequest(std::uint8_t address, std::int32_t start, std::int32_t count);
// The most one write frame may carry (its byte count is one byte, and Modbus allows no more).
// A longer block gets no frame: an empty request, which is never sent.
inline constexpr std::int32_t kMaxWriteRegisters = 123;
inline constexpr std::int32_t kMaxWriteCoils = 1968;

// values[0 .. count-1] are the registers start .. start+count-1.
RtuRequest WriteRegistersRequest(std::uint8_t address, std::int32_t start,
                                 const std::int16_t* values, std::int32_t count);
// coils[0 .. count-1] are the coils start .. start+count-1; the first of each eight goes to
// the least significant bit of its byte, and unused high bits of the last byte are 0.
RtuRequest WriteCoilsRequest(std::uint8_t address, std::int32_t start, const bool* coils,
                             std::int32_t count);
RtuRequest WriteCoilRequest(std::uint8_t address, std::int32_t coil, bool on);
// Writes a module's registers 95..99: new station, baud code, 0, response delay, format code.
RtuRequest CommParamWrite(std::uint8_t address, std::int32_t newStation, std::int32_t baudCode,
                          std::int32_t respDelayMs, std::int32_t formatCode);

inline constexpr int kWriteReplyLength = 8;

// BaudCode: 0..7 for 1200 .. 115200 baud. FormatCode: 0..3 for "n,8,1", "n,8,2", "o,8,1",
// "e,8,1".
std::int32_t BaudRateOfCode(std::int32_t code);   // 0 for a code outside the table
std::int32_t BaudCodeOf(std::int32_t baud);       // -1 for a rate outside the table
QString FormatOfCode(std::int32_t code);          // empty for a code outside the table
std::int32_t FormatCodeOf(const QString& format); // -1 for a format outside the table

// A pending change's row back to line settings: a baud code 0..7 becomes its rate and a
// format code "0".."3" its text; anything else is returned unchanged.
std::int32_t BaudFromPendingCode(std::int32_t value);
QString FormatFromPendingCode(const QString& value);

// The scan's helpers over the monitor flags.
using FlagArray = FlagList;
// First flagged index at or after Start (a negative Start counts as 0); -1 when none.
std::int32_t FindNextMonitored(std::int32_t Start, const FlagArray& Flags);
// Largest flagged j with Start < j <= Start + Count - 1 and j <= MaxIdx; Start when none.
std::int32_t LastMonitoredInWindow(std::int32_t Start, const FlagArray& Flags, std::int32_t Count,
                                   std::int32_t MaxIdx);

// What a receive event means for the exchange in flight.
struct ReplyContext {
    bool receiveEvent = true;
    std::uint8_t commStep = 0;
    std::uint8_t commState = 0;
    std::int32_t slaveAddr = 0;
    std::uint8_t txFunc = 0;
    QByteArray txBuf;
    std::int32_t reqCount = 0;
};

struct ReplyVerdict {
    enum Outcome {
        Dropped,       // not a receive event, or no reply awaited: nothing changes
        ChangeAnswer,  // any block while the communication change waits: taken as the answer
        Rejected,      // CommState 1
        Accepted,      // CommState 2, WriteAck True
        UnknownAccept, // passed the checks with a function the engine does not know: CommState
                       // 1, though WriteAck is already True
    };
    Outcome outcome = Dropped;
    // Why a block was Rejected (None for every other outcome).
    enum class Why {
        None,
        BlockLength,  // under 4 bytes, or 512 and more
        Crc,          // the CRC does not check
        Station,      // another station answered
        Function,     // another function, an exception reply included
        NoRequest,    // a read reply without the request whose start it belongs to
        TooFewValues, // fewer values than were asked for
    };
    Why why = Why::None;
    // Values to store: registers (function 03) or coils (function 01) from `start` on. Never
    // reaches past index 65535.
    std::uint32_t start = 0;
    std::vector<std::int16_t> registers;
    std::vector<bool> coils;

    bool resetsWatchdog() const { return outcome != Dropped; }
};

ReplyVerdict JudgeReply(const ReplyContext& context, const QByteArray& block);

} // namespace ktrf

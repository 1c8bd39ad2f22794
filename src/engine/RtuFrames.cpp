/*
 * Builds Modbus RTU request frames and judges the replies. A request is the header (station,
 * function, start, count), then any write data, then the CRC that finish appends. The threshold
 * returned with it is the byte length of the module's normal reply. JudgeReply checks a received
 * block against the exchange described by ReplyContext and decodes read values, taking their start
 * from the request still in txBuf. The code tables translate baud and format codes in both
 * directions.
 */
#include "engine/RtuFrames.h"

#include "common/ByteOrder.h"
#include "common/Crc16.h"

#include <algorithm>
#include <cstring>

namespace ktrf {

namespace {

constexpr std::array<std::int32_t, 8> kBaudOfCode{1200,  2400,  4800,  9600,
                                                  19200, 38400, 57600, 115200};
constexpr std::array<const char*, 4> kFormatOfCode{"n,8,1", "n,8,2", "o,8,1", "e,8,1"};

// The field as the frames carry it: the low two bytes of the value as a signed 32-bit number.
void putField(QByteArray& f, std::int32_t value) {
    const auto b = LongToBytes(value);
    f.append(static_cast<char>(b[2]));
    f.append(static_cast<char>(b[3]));
}

// Six bytes: station, function, then start and count as 16-bit fields.
QByteArray header(std::uint8_t address, std::uint8_t function, std::int32_t start,
                  std::int32_t count) {
    QByteArray f;
    f.reserve(16);
    f.append(static_cast<char>(address));
    f.append(static_cast<char>(function));
    putField(f, start);
    putField(f, count);
    return f;
}

void finish(QByteArray& f) {
    const auto crc = CRC16(f, static_cast<std::int32_t>(f.size()));
    f.append(static_cast<char>(crc[1]));
    f.append(static_cast<char>(crc[0]));
}

std::uint8_t byteAt(const QByteArray& b, qsizetype i) {
    return static_cast<std::uint8_t>(b.at(i));
}

} // namespace

RtuRequest ReadRegistersRequest(std::uint8_t address, std::int32_t start, std::int32_t count) {
    QByteArray f = header(address, 0x03, start, count);
    finish(f);
    // Station, function and byte count (3), plus 2 bytes per register, plus CRC (2): 10 registers
    // expect 25 bytes.
    return {f, 2 * count + 5};
}

RtuRequest ReadCoilsRequest(std::uint8_t address, std::int32_t start, std::int32_t count) {
    QByteArray f = header(address, 0x01, start, count);
    finish(f);
    // One bit per coil, rounded up to whole bytes: 10 coils expect 2 + 5 = 7 bytes.
    return {f, (count + 7) / 8 + 5};
}

RtuRequest WriteRegistersRequest(std::uint8_t address, std::int32_t start,
                                 const std::int16_t* values, std::int32_t count) {
    // A negative count also gets the empty request, with threshold 0.
    if (count < 0 || count > kMaxWriteRegisters) {
        return {};
    }
    QByteArray f = header(address, 0x10, start, count);
    f.append(static_cast<char>(static_cast<std::uint8_t>(2 * count)));
    for (std::int32_t k = 0; k < count; ++k) {
        putField(f, values[k]);
    }
    finish(f);
    // A Modbus write reply is 8 bytes: station, function, two 16-bit fields and the CRC.
    return {f, kWriteReplyLength};
}

RtuRequest WriteCoilsRequest(std::uint8_t address, std::int32_t start, const bool* coils,
                             std::int32_t count) {
    if (count < 0 || count > kMaxWriteCoils) {
        return {};
    }
    QByteArray f = header(address, 0x0F, start, count);
    const std::int32_t bytes = (count + 7) / 8;
    f.append(static_cast<char>(static_cast<std::uint8_t>(bytes)));
    QByteArray data(bytes, '\0');
    for (std::int32_t k = 0; k < count; ++k) {
        if (coils[k]) {
            // Coil k sets bit k % 8 of byte k / 8, so coil 9 sets bit 1 of the second byte. This
            // is the same packing JudgeReply reads for function 01.
            data[k / 8] = static_cast<char>(byteAt(data, k / 8) | (1U << (k % 8)));
        }
    }
    f.append(data);
    finish(f);
    return {f, kWriteReplyLength};
}

RtuRequest WriteCoilRequest(std::uint8_t address, std::int32_t coil, bool on) {
    // 0xFF00 and 0x0000 are the values Modbus function 05 defines for on and off.
    QByteArray f = header(address, 0x05, coil, on ? 0xFF00 : 0x0000);
    finish(f);
    return {f, kWriteReplyLength};
}

RtuRequest CommParamWrite(std::uint8_t address, std::int32_t newStation, std::int32_t baudCode,
                          std::int32_t respDelayMs, std::int32_t formatCode) {
    QByteArray f = header(address, 0x10, 95, 5);
    // 0x0A is the data byte count: 5 registers of 2 bytes each.
    f.append(static_cast<char>(0x0A));
    putField(f, newStation);
    putField(f, baudCode);
    putField(f, 0);
    putField(f, respDelayMs);
    putField(f, formatCode);
    finish(f);
    return {f, kWriteReplyLength};
}

std::int32_t BaudRateOfCode(std::int32_t code) {
    return code >= 0 && code < 8 ? kBaudOfCode[static_cast<std::size_t>(code)] : 0;
}

std::int32_t BaudCodeOf(std::int32_t baud) {
    const auto it = std::find(kBaudOfCode.begin(), kBaudOfCode.end(), baud);
    return it == kBaudOfCode.end() ? -1 : static_cast<std::int32_t>(it - kBaudOfCode.begin());
}

QString FormatOfCode(std::int32_t code) {
    return code >= 0 && code < 4
               ? QString::fromLatin1(kFormatOfCode[static_cast<std::size_t>(code)])
               : QString();
}

std::int32_t FormatCodeOf(const QString& format) {
    for (std::size_t i = 0; i < kFormatOfCode.size(); ++i) {
        if (format == QLatin1String(kFormatOfCode[i])) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t BaudFromPendingCode(std::int32_t value) {
    // For example, 4 becomes 19200, while 9600 lies outside 0..7 and is returned as a rate.
    return value >= 0 && value < 8 ? BaudRateOfCode(value) : value;
}

QString FormatFromPendingCode(const QString& value) {
    if (value.size() == 1 && value.at(0) >= QLatin1Char('0') && value.at(0) <= QLatin1Char('3')) {
        // For example, "2" becomes "o,8,1", while "n,8,1" or "5" comes back unchanged.
        return FormatOfCode(value.at(0).unicode() - '0');
    }
    return value;
}

std::int32_t FindNextMonitored(std::int32_t Start, const FlagArray& Flags) {
    return Flags.next(Start);
}

std::int32_t LastMonitoredInWindow(std::int32_t Start, const FlagArray& Flags, std::int32_t Count,
                                   std::int32_t MaxIdx) {
    // The window end is clamped to MaxIdx and to the flag list's last index. For example, Start
    // 10, Count 8 and MaxIdx 100 give top 17, and flags at 12 and 15 then give 15.
    const std::int32_t top = std::min({Start + Count - 1, MaxIdx, FlagList::kSize - 1});
    // When top is at or below Start (Count 1, or MaxIdx not above Start), no search runs and Start
    // comes back.
    const std::int32_t j = top > Start ? Flags.previous(top, Start + 1) : -1;
    return j == -1 ? Start : j;
}

ReplyVerdict JudgeReply(const ReplyContext& context, const QByteArray& block) {
    ReplyVerdict v;
    if (!context.receiveEvent) {
        return v;
    }
    // ChangeSent is tested before CommState, so any block, even a damaged one, answers the
    // communication change.
    if (context.commStep == 5) {
        v.outcome = ReplyVerdict::ChangeAnswer;
        return v;
    }
    // Only an Awaiting exchange takes a block; a block arriving after Ready, Rejected or Accepted
    // is Dropped.
    if (context.commState != 4) {
        return v;
    }
    v.outcome = ReplyVerdict::Rejected;
    const auto n = block.size();
    // Four bytes is the least that can hold a station, a function and a CRC.
    if (n >= 512 || n < 4) {
        v.why = ReplyVerdict::Why::BlockLength;
        return v;
    }
    // A broken CRC first: the station and function bytes of a damaged block mean nothing.
    const auto crc = CRC16(block, static_cast<std::int32_t>(n));
    // Running the Modbus CRC over an intact block together with its own CRC gives zero in both
    // bytes.
    if (crc[0] != 0 || crc[1] != 0) {
        v.why = ReplyVerdict::Why::Crc;
        return v;
    }
    // slaveAddr is compared as a whole int, so a value outside 0..255 never matches.
    if (byteAt(block, 0) != context.slaveAddr) {
        v.why = ReplyVerdict::Why::Station;
        return v;
    }
    if (byteAt(block, 1) != context.txFunc) {
        v.why = ReplyVerdict::Why::Function; // an exception reply too
        return v;
    }
    const std::uint8_t function = byteAt(block, 1);
    switch (function) {
    case 0x03:
    case 0x01: {
        // The start is not in the reply: it comes from the request still in TxBuf.
        if (context.txBuf.size() < 4) {
            v.why = ReplyVerdict::Why::NoRequest;
            return v;
        }
        const std::int32_t wanted = std::max(context.reqCount, 0);
        // The data length follows from reqCount, and a negative count counts as 0. For example, 10
        // registers need 20 data bytes, so the block needs at least 3 + 20 + 2 = 25 bytes.
        const qsizetype dataBytes =
            function == 0x03 ? 2 * qsizetype{wanted} : (qsizetype{wanted} + 7) / 8;
        // A reply that carries fewer values than were asked for is not taken at all.
        if (n < 3 + dataBytes + 2) {
            v.why = ReplyVerdict::Why::TooFewValues;
            return v;
        }
        // Bytes 2 and 3 of the request are its start field, which gives a start of 0..65535.
        v.start = BytesToLong(0, 0, byteAt(context.txBuf, 2), byteAt(context.txBuf, 3));
        const auto room = static_cast<std::int32_t>(65536 - v.start);
        // The count is clamped so that no value lands past index 65535: a start of 65530 with 10
        // asked stores 6 values.
        const std::int32_t count = std::min(wanted, room);
        if (function == 0x03) {
            v.registers.reserve(static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k) {
                v.registers.push_back(
                    BytesToInt(byteAt(block, 3 + 2 * k), byteAt(block, 4 + 2 * k)));
            }
        } else {
            v.coils.reserve(static_cast<std::size_t>(count));
            for (std::int32_t k = 0; k < count; ++k) {
                // Coil k is bit k % 8 of data byte 3 + k / 8, least significant bit first.
                v.coils.push_back(((byteAt(block, 3 + k / 8) >> (k % 8)) & 1) != 0);
            }
        }
        v.outcome = ReplyVerdict::Accepted;
        return v;
    }
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        // A write reply is accepted on its length, CRC, station and function alone; its echoed
        // fields are not compared.
        v.outcome = ReplyVerdict::Accepted;
        return v;
    default:
        // A function that matches the request but is none of the cases above still passes the
        // checks.
        v.outcome = ReplyVerdict::UnknownAccept;
        return v;
    }
}

} // namespace ktrf

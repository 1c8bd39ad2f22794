/*
 * Recognises and builds the nine-byte broadcast setting frame. TakeBroadcastSetting claims any
 * frame with the FF 7E head, checks its CRC, sum, station and codes, and for a valid one posts the
 * new station and line settings on the core and sets the frame itself as the reply.
 * BroadcastSettingFrame assembles the same layout with the sum and the CRC.
 */
#include "BroadcastSetting.h"

#include "common/Crc16.h"

namespace ktrf::testsupport {

namespace {

std::uint8_t byteAt(const QByteArray& f, int i) {
    return static_cast<std::uint8_t>(f.at(i));
}

std::uint8_t sumOfHead(const QByteArray& f) {
    unsigned sum = 0;
    for (int i = 0; i < 6; ++i) {
        sum += byteAt(f, i);
    }
    return static_cast<std::uint8_t>(sum & 0xFF);
}

} // namespace

bool TakeBroadcastSetting(const QByteArray& frame, ModbusSlaveCore& core,
                          std::optional<QByteArray>& reply) {
    // False only for a frame without the nine-byte FF 7E shape, which then goes on to normal
    // Modbus handling; every frame past this check returns true, so an invalid one gets no reply
    // at all.
    if (frame.size() != 9 || byteAt(frame, 0) != 0xFF || byteAt(frame, 1) != 0x7E) {
        return false;
    }
    reply.reset();
    if (!FrameIntact(frame) || byteAt(frame, 6) != sumOfHead(frame)) {
        return true;
    }
    const int station = byteAt(frame, 2);
    const int baud = BaudRateOfCode(byteAt(frame, 3) >> 4);
    const QString format = FormatTextOfCode(byteAt(frame, 3) & 0x0F);
    // A baud code of 8..15 gives 0 and a format code of 4..15 gives an empty text, so either one
    // ignores the frame.
    if (station < 1 || station > 247 || baud == 0 || format.isEmpty()) {
        return true;
    }
    const auto line = platform::parseLineSettings(QStringLiteral("%1,%2").arg(baud).arg(format));
    // The current response delay is carried over; only station and line settings change.
    core.postLineChange({station, *line, core.responseDelayMs()});
    reply = frame;
    return true;
}

QByteArray BroadcastSettingFrame(int station, int baudCode, int formatCode) {
    QByteArray f;
    f.append(static_cast<char>(0xFF));
    f.append(static_cast<char>(0x7E));
    f.append(static_cast<char>(station));
    f.append(static_cast<char>(((baudCode & 0x0F) << 4) | (formatCode & 0x0F)));
    f.append('\0');
    f.append('\0');
    f.append(static_cast<char>(sumOfHead(f)));
    AppendCrc(f);
    return f;
}

} // namespace ktrf::testsupport

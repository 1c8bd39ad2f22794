#pragma once

#include "ModbusSlaveCore.h"

#include <QByteArray>
#include <optional>

namespace ktrf::testsupport {

// The broadcast setting frame every module takes, whatever its station:
//   FF 7E station (BaudCode << 4 | FormatCode) 00 00 sum CRC-lo CRC-hi
// where sum is the low byte of the sum of the first six bytes. A module that takes it answers
// with the frame itself, at its old settings, and then moves to the new station and line
// settings (its response delay stays). A frame with a wrong sum, a station outside 1..247 or a
// code the module lacks is ignored. Install with
// core.setSpecialFrameHandler(TakeBroadcastSetting).
bool TakeBroadcastSetting(const QByteArray& frame, ModbusSlaveCore& core,
                          std::optional<QByteArray>& reply);

// The frame as a master builds it, for tests.
QByteArray BroadcastSettingFrame(int station, int baudCode, int formatCode);

} // namespace ktrf::testsupport

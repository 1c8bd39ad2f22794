#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace ktrf {

// The port entries of the machine's serial devices: each device name cut after the digits
// that follow its first "(COM" and closed with ")". Names without "(COM" are skipped.
QStringList PortEntries(const QStringList& deviceNames);

// The number after the last "(COM" of a port entry; nullopt when there is none or it is not
// a number 0..255.
std::optional<std::uint8_t> ComPortNumber(const QString& Name);

} // namespace ktrf

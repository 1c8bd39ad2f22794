#pragma once

#include <QString>
#include <QStringList>

namespace ktrf::platform {

// Stands in for the device query of the serial ports. names() gives one device name per
// serial device, each ending in " (COMn)" as the port list expects; devicePath() maps a COM
// number back to the device to open. Both read the same table, so a number always opens the
// device that was listed under it.
//
// The system table (SystemPortQuery) numbers the devices by this rule:
//   - a symbolic link comN (N 1..255, any letter case) in $XDG_CONFIG_HOME/ktrf/dosdevices
//     (~/.config/ktrf/dosdevices by default) gives its target COM number N; a device named by
//     a link is listed under that number only;
//   - otherwise ttySk is COM(k+1), ttyUSBk COM(33+k), ttyACMk COM(65+k), ttyAMAk COM(97+k),
//     for k 0..31; other devices get a number only through a link.
class PortQuery {
public:
    virtual ~PortQuery() = default;
    // Empty list when the query fails.
    virtual QStringList names() = 0;
    // Empty when the number is not in the table.
    virtual QString devicePath(int comNumber) = 0;
};

class SystemPortQuery final : public PortQuery {
public:
    QStringList names() override;
    QString devicePath(int comNumber) override;

    static QString linkFolder();
};

} // namespace ktrf::platform

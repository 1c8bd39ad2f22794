#pragma once

#include "platform/SerialControl.h"

#include <QSerialPort>

namespace ktrf::platform {

// A serial device of the machine, opened exclusively through Qt Serial Port. The COM number
// is mapped to a device path by the installed PortQuery. Pseudo-terminals take the settings
// without complaint but carry no parity on the wire.
class QtSerialDevice final : public SerialDevice {
public:
    QtSerialDevice();
    OpenResult open(int port, const LineSettings& settings) override;
    void close() override;
    bool isOpen() const override;
    bool applySettings(const LineSettings& settings) override;
    void setDtr(bool on) override;
    void setRts(bool on) override;
    void write(const QByteArray& bytes) override;
    QByteArray readAll() override;
    int bytesAvailable() const override;
    int bytesToWrite() const override;
    void clearInput() override;
    void clearOutput() override;
    void clearBoth() override;

private:
    // The device behind the open port has gone (unplugged, hung up).
    bool DeviceGone();
    // Whether Qt has stopped reading from the device, and turning its reading back on.
    bool ReadingStopped() const;
    void ResumeReading();

    QSerialPort port_;
    bool pseudoTerminal_ = false;
};

class QtSerialDeviceFactory final : public SerialDeviceFactory {
public:
    std::unique_ptr<SerialDevice> createDevice() override;
};

} // namespace ktrf::platform

#include "platform/QtSerialDevice.h"

#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <poll.h>
#include <sys/file.h>

namespace ktrf::platform {

QtSerialDevice::QtSerialDevice() {
    QObject::connect(&port_, &QSerialPort::readyRead, [this] {
        if (onBytesArrived) {
            onBytesArrived();
        }
    });
    QObject::connect(&port_, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && port_.isOpen() && DeviceGone()) {
            // A device that went away reports hang-ups and write errors thousands of times a
            // second; closed, it costs nothing, and every later write fails at once.
            port_.close();
        }
    });
}

bool QtSerialDevice::DeviceGone() {
    if (port_.error() == QSerialPort::ResourceError) {
        return true;
    }
    pollfd p{static_cast<int>(port_.handle()), POLLIN | POLLOUT, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool QtSerialDevice::applySettings(const LineSettings& s) {
    QSerialPort::Parity parity = QSerialPort::NoParity;
    switch (s.parity) {
    case 'o':
        parity = QSerialPort::OddParity;
        break;
    case 'e':
        parity = QSerialPort::EvenParity;
        break;
    case 'm':
        parity = QSerialPort::MarkParity;
        break;
    case 's':
        parity = QSerialPort::SpaceParity;
        break;
    default:
        break;
    }
    const auto stop = s.stopHalfBits == 4   ? QSerialPort::TwoStop
                      : s.stopHalfBits == 3 ? QSerialPort::OneAndHalfStop
                                            : QSerialPort::OneStop;
    bool ok = port_.setBaudRate(s.baud);
    ok = port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) && ok;
    // A pseudo-terminal carries no parity, and Qt's parity setting on one can fail after a
    // reopen; the setting means nothing there, so it does not keep the port from opening.
    ok = (port_.setParity(parity) || pseudoTerminal_) && ok;
    ok = port_.setStopBits(stop) && ok;
    ok = port_.setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

SerialDevice::OpenResult QtSerialDevice::open(int port, const LineSettings& settings) {
    const QString path = services().ports->devicePath(port);
    if (path.isEmpty()) {
        return OpenResult::Unavailable;
    }
    port_.setPortName(path);
    pseudoTerminal_ = path.startsWith(QLatin1String("/dev/pts/"));
    if (!port_.open(QIODevice::ReadWrite)) {
        return OpenResult::Unavailable;
    }
    // Qt's lock file keeps out programs that use lock files; serial tools that take an
    // exclusive flock instead (and root, which Qt's check lets through) are kept out here.
    if (::flock(static_cast<int>(port_.handle()), LOCK_EX | LOCK_NB) != 0) {
        port_.close();
        return OpenResult::Unavailable;
    }
    if (!applySettings(settings)) {
        port_.close();
        return OpenResult::SettingsRefused;
    }
    return OpenResult::Opened;
}

void QtSerialDevice::close() {
    if (port_.isOpen()) {
        port_.close();
    }
}

bool QtSerialDevice::isOpen() const {
    return port_.isOpen();
}

void QtSerialDevice::setDtr(bool on) {
    (void)port_.setDataTerminalReady(on);
}

void QtSerialDevice::setRts(bool on) {
    (void)port_.setRequestToSend(on);
}

void QtSerialDevice::write(const QByteArray& bytes) {
    port_.write(bytes);
}

QByteArray QtSerialDevice::readAll() {
    return port_.readAll();
}

int QtSerialDevice::bytesAvailable() const {
    return static_cast<int>(port_.bytesAvailable());
}

int QtSerialDevice::bytesToWrite() const {
    return static_cast<int>(port_.bytesToWrite());
}

void QtSerialDevice::clearInput() {
    (void)port_.clear(QSerialPort::Input);
    (void)port_.readAll();
}

void QtSerialDevice::clearOutput() {
    (void)port_.clear(QSerialPort::Output);
}

std::unique_ptr<SerialDevice> QtSerialDeviceFactory::createDevice() {
    return std::make_unique<QtSerialDevice>();
}

} // namespace ktrf::platform

#include "platform/QtSerialDevice.h"

#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace ktrf::platform {

namespace {

constexpr qint64 kReadChunk = 4096;

} // namespace

QtSerialDevice::QtSerialDevice() {
    // Qt reads as much as its buffer may take at each event and sets aside room for it first;
    // unlimited, that is a fresh 32 KiB allocation (and its release to the system) per reply.
    // Replies are at most a few hundred bytes, and what does not fit waits in the driver.
    port_.setReadBufferSize(kReadChunk);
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
    if (ok) {
        // A parity a pseudo-terminal refused leaves its error behind, which would read as a
        // failed read at every clear and make each one turn reading back on for nothing.
        port_.clearError();
    }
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
    // A request is a few bytes that the driver takes at once: written straight to the device it
    // costs one system call, where Qt's write queue would wait for the event loop to report the
    // device writable first. Only what the driver does not take goes through the queue, behind
    // which anything later must wait.
    qsizetype done = 0;
    if (port_.bytesToWrite() == 0) {
        const ssize_t n = ::write(static_cast<int>(port_.handle()), bytes.constData(),
                                  static_cast<size_t>(bytes.size()));
        if (n > 0) {
            done = n;
        }
        // A failed write is left to the queue, which reports the device's error as it does for
        // any other write.
    }
    if (done < bytes.size()) {
        port_.write(bytes.constData() + done, bytes.size() - done);
    }
}

QByteArray QtSerialDevice::readAll() {
    // What Qt holds, in one piece: its own readAll would try for more in 16 KiB steps.
    return port_.read(port_.bytesAvailable());
}

int QtSerialDevice::bytesAvailable() const {
    return static_cast<int>(port_.bytesAvailable());
}

int QtSerialDevice::bytesToWrite() const {
    return static_cast<int>(port_.bytesToWrite());
}

void QtSerialDevice::clearInput() {
    const bool stopped = ReadingStopped();
    (void)port_.clear(QSerialPort::Input);
    if (stopped) {
        ResumeReading();
    }
}

bool QtSerialDevice::ReadingStopped() const {
    // Qt stops reading from the device when its buffer is full or a read failed. Other errors
    // stay behind without stopping anything: a pseudo-terminal, for one, has no modem lines to
    // set, and taking that for a stopped read would turn reading on again at every clear.
    const QSerialPort::SerialPortError error = port_.error();
    return port_.bytesAvailable() >= port_.readBufferSize() || error == QSerialPort::ReadError ||
           error == QSerialPort::ResourceError;
}

void QtSerialDevice::ResumeReading() {
    // A read from Qt's empty buffer turns its reading from the device back on; it takes
    // nothing from the device.
    char none = 0;
    (void)port_.read(&none, 1);
}

void QtSerialDevice::clearOutput() {
    (void)port_.clear(QSerialPort::Output);
}

void QtSerialDevice::clearBoth() {
    // One flush of both queues of the driver instead of one each.
    const bool stopped = ReadingStopped();
    (void)port_.clear(QSerialPort::AllDirections);
    if (stopped) {
        ResumeReading();
    }
}

std::unique_ptr<SerialDevice> QtSerialDeviceFactory::createDevice() {
    return std::make_unique<QtSerialDevice>();
}

} // namespace ktrf::platform

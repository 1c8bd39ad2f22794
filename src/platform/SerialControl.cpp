/*
 * Implements the serial control on a SerialDevice taken from the installed services. The
 * properties live in fields, and those that touch the line (settings, DTR, RTS) go to the device
 * at once while it is open, with DTR and RTS sent again on each open. Port number and buffer sizes
 * change only while closed. Counts, clears and input do nothing or give empty on a closed port,
 * while output raises. Arriving bytes come in through the device's onBytesArrived callback and are
 * turned into OnComm events by bytesArrived.
 */
#include "platform/SerialControl.h"

#include "platform/Services.h"

namespace ktrf::platform {

SerialControl::SerialControl() : device_(services().serial->createDevice()) {
    // The callback captures this, and the destructor clears it before closing, so no later call of
    // it reaches the control being destroyed.
    device_->onBytesArrived = [this] { bytesArrived(); };
}

SerialControl::~SerialControl() {
    device_->onBytesArrived = nullptr;
    if (device_->isOpen()) {
        device_->close();
    }
}

void SerialControl::setCommPort(int port) {
    if (port < 1 || port > 255) {
        throw SerialError("Invalid port number");
    }
    if (device_->isOpen()) {
        throw SerialError("Port already open");
    }
    port_ = port;
}

void SerialControl::setSettings(const QString& settings) {
    const auto parsed = parseLineSettings(settings);
    if (!parsed) {
        throw SerialError("Invalid property value");
    }
    // While open, the device must take the new settings first; if it refuses, the stored settings
    // and text stay as they were.
    if (device_->isOpen() && !device_->applySettings(*parsed)) {
        throw SerialError("Invalid property value");
    }
    settings_ = *parsed;
    settingsText_ = settings;
}

void SerialControl::setPortOpen(bool open) {
    // Opening an open port is an error; closing a closed one is not.
    if (open == device_->isOpen()) {
        if (open) {
            throw SerialError("Port already open");
        }
        return;
    }
    if (!open) {
        device_->close();
        return;
    }
    // The stored settings are used here, and DTR and RTS are only sent after a successful open.
    switch (device_->open(port_, settings_)) {
    case SerialDevice::OpenResult::Opened:
        break;
    case SerialDevice::OpenResult::SettingsRefused:
        throw SerialSettingsError("Settings not supported by the device");
    case SerialDevice::OpenResult::Unavailable:
        throw SerialError("Port not available");
    }
    // DTR and RTS set while closed were only stored; they reach the device here.
    device_->setDtr(dtr_);
    device_->setRts(rts_);
}

bool SerialControl::portOpen() const {
    return device_->isOpen();
}

void SerialControl::setDTREnable(bool on) {
    dtr_ = on;
    if (device_->isOpen()) {
        device_->setDtr(on);
    }
}

void SerialControl::setRTSEnable(bool on) {
    rts_ = on;
    if (device_->isOpen()) {
        device_->setRts(on);
    }
}

void SerialControl::setHandshaking(Handshake h) {
    // The modules speak RS-485 without flow control; no other mode is offered here.
    if (h != comNone) {
        throw SerialError("Handshaking not supported");
    }
    handshake_ = h;
}

void SerialControl::setInBufferSize(int n) {
    if (n <= 0 || device_->isOpen()) {
        throw SerialError("Invalid property value");
    }
    inBufferSize_ = n;
}

void SerialControl::setOutBufferSize(int n) {
    if (n <= 0 || device_->isOpen()) {
        throw SerialError("Invalid property value");
    }
    outBufferSize_ = n;
}

int SerialControl::inBufferCount() const {
    return device_->isOpen() ? device_->bytesAvailable() : 0;
}

void SerialControl::setInBufferCount(int n) {
    // Any value but 0 is ignored, as is 0 on a closed port.
    if (n == 0 && device_->isOpen()) {
        device_->clearInput();
    }
}

int SerialControl::outBufferCount() const {
    return device_->isOpen() ? device_->bytesToWrite() : 0;
}

void SerialControl::setOutBufferCount(int n) {
    if (n == 0 && device_->isOpen()) {
        device_->clearOutput();
    }
}

void SerialControl::clearBuffers() {
    if (device_->isOpen()) {
        device_->clearBoth();
    }
}

void SerialControl::output(const QByteArray& bytes) {
    if (!device_->isOpen()) {
        throw SerialError("Port is closed");
    }
    device_->write(bytes);
}

QByteArray SerialControl::input() {
    return device_->isOpen() ? device_->readAll() : QByteArray();
}

void SerialControl::bytesArrived() {
    // A handler that lets the message loop run may see more bytes arrive; they are judged
    // once it has returned, never inside it.
    if (inEvent_) {
        return;
    }
    // A threshold of 0 turns the event off. For example, threshold 4 with 10 bytes waiting fires;
    // if the handler reads 4, the loop runs again at 6, fires, and after another 4 stops at 2.
    while (rThreshold_ > 0 && device_->isOpen() && device_->bytesAvailable() >= rThreshold_) {
        inEvent_ = true;
        commEvent_ = comEvReceive;
        const int before = device_->bytesAvailable();
        if (onComm) {
            onComm();
        }
        inEvent_ = false;
        // A handler that took nothing would be called forever.
        if (!device_->isOpen() || device_->bytesAvailable() >= before) {
            // Bytes that arrived during the handler can also keep the count from dropping, which
            // ends the loop until the next arrival; so does a handler that closes the port.
            break;
        }
    }
}

} // namespace ktrf::platform

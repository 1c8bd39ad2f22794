#pragma once

#include "platform/LineSettings.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ktrf::platform {

// An error raised by the serial control, as the control raises run-time errors.
class SerialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The port is free, but its device cannot take the line settings (a pseudo-terminal takes no
// 7 data bits): an open that fails for this is no sign that the port is in use.
class SerialSettingsError : public SerialError {
public:
    using SerialError::SerialError;
};

// The device under a serial control: a port of the machine or of the simulated line.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    enum class OpenResult {
        Opened,
        Unavailable,     // missing, or held by another program
        SettingsRefused, // free, but the device cannot take `settings`; it is left closed
    };
    // Opens the device behind COM number `port` at `settings`.
    virtual OpenResult open(int port, const LineSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual bool applySettings(const LineSettings& settings) = 0;
    virtual void setDtr(bool on) = 0;
    virtual void setRts(bool on) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual QByteArray readAll() = 0;
    virtual int bytesAvailable() const = 0;
    virtual int bytesToWrite() const = 0;
    virtual void clearInput() = 0;
    virtual void clearOutput() = 0;
    // Both buffers emptied, the output first; a back end may do it in one step.
    virtual void clearBoth() {
        clearOutput();
        clearInput();
    }
    // Called (from the message loop) whenever bytes have arrived.
    std::function<void()> onBytesArrived;
};

class SerialDeviceFactory {
public:
    virtual ~SerialDeviceFactory() = default;
    virtual std::unique_ptr<SerialDevice> createDevice() = 0;
};

// The serial communications control of an engine window: its properties, its byte-block
// output, its whole-buffer input and the communication event that fires once the receive
// threshold is reached.
class SerialControl {
public:
    enum CommEvent { comEvSend = 1, comEvReceive = 2 };
    enum Handshake { comNone = 0, comXOnXoff = 1, comRTS = 2, comRTSXOnXOff = 3 };
    enum InputMode { comInputModeText = 0, comInputModeBinary = 1 };

    SerialControl();
    ~SerialControl();
    SerialControl(const SerialControl&) = delete;
    SerialControl& operator=(const SerialControl&) = delete;

    // Port number 1..255; raises SerialError for any other, or while the port is open.
    void setCommPort(int port);
    int commPort() const { return port_; }
    // Raises SerialError for a malformed or unsupported string.
    void setSettings(const QString& settings);
    QString settings() const { return settingsText_; }
    // Raises SerialError when the port cannot be opened (missing, or held elsewhere), and
    // SerialSettingsError when its device cannot take the settings.
    void setPortOpen(bool open);
    bool portOpen() const;

    void setDTREnable(bool on);
    bool dtrEnable() const { return dtr_; }
    void setRTSEnable(bool on);
    bool rtsEnable() const { return rts_; }
    void setHandshaking(Handshake h);
    Handshake handshaking() const { return handshake_; }
    void setEOFEnable(bool on) { eofEnable_ = on; }
    bool eofEnable() const { return eofEnable_; }
    void setNullDiscard(bool on) { nullDiscard_ = on; }
    bool nullDiscard() const { return nullDiscard_; }
    // Kept as a property only: no back end here reports parity errors per byte.
    void setParityReplace(const QString& c) { parityReplace_ = c; }
    QString parityReplace() const { return parityReplace_; }
    void setInputMode(InputMode m) { inputMode_ = m; }
    InputMode inputMode() const { return inputMode_; }
    void setInBufferSize(int n);
    int inBufferSize() const { return inBufferSize_; }
    void setOutBufferSize(int n);
    int outBufferSize() const { return outBufferSize_; }

    int inBufferCount() const;
    // Only 0 is meaningful: it empties the buffer.
    void setInBufferCount(int n);
    int outBufferCount() const;
    void setOutBufferCount(int n);
    // OutBufferCount and then InBufferCount set to 0, in one step where the device allows.
    void clearBuffers();

    void setRThreshold(int n) { rThreshold_ = n; }
    int rThreshold() const { return rThreshold_; }

    // Writes a byte block; raises SerialError when the port is closed.
    void output(const QByteArray& bytes);
    // Takes the whole input buffer.
    QByteArray input();

    int commEvent() const { return commEvent_; }
    // The OnComm event.
    std::function<void()> onComm;

private:
    void bytesArrived();

    std::unique_ptr<SerialDevice> device_;
    int port_ = 1;
    QString settingsText_ = QStringLiteral("9600,n,8,1");
    LineSettings settings_;
    bool dtr_ = false;
    bool rts_ = false;
    Handshake handshake_ = comNone;
    bool eofEnable_ = false;
    bool nullDiscard_ = false;
    QString parityReplace_ = QStringLiteral("?");
    InputMode inputMode_ = comInputModeText;
    int inBufferSize_ = 1024;
    int outBufferSize_ = 512;
    int rThreshold_ = 0;
    int commEvent_ = 0;
    bool inEvent_ = false;
};

} // namespace ktrf::platform

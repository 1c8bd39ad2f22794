#pragma once

#include "platform/SerialControl.h"

#include <QString>
#include <functional>

namespace ktrf {

// StartComm and StopComm of an engine window, on that window's own serial control. The
// engine windows that behave alike (the request engine and the bus search) share this.
class SerialLink {
public:
    explicit SerialLink(platform::SerialControl& control) : control_(control) {}

    // Opens comName at comSettings and starts the engine: True on success. On failure shows
    // the message of the stage that failed and returns False. Trims commandTT and
    // deviceAddress in the caller's variables.
    bool StartComm(QString& comName, QString& comSettings, QString& commandTT,
                   QString& deviceAddress);
    void StopComm();

    // The one-click setup's shorter start: the same sequence without the checks and without a
    // message of its own. comName, comSettings and commandTT are used as they stand;
    // deviceAddress is trimmed in the caller's variable. False on any error, with a port this
    // call opened closed again.
    bool StartCommUnchecked(const QString& comName, const QString& comSettings,
                            const QString& commandTT, QString& deviceAddress);

    // What a start came to once it had let the message loop run.
    enum class StartResult { Started, Failed, Overtaken };
    // StartComm, then a look at whether a stop, an unload or an end came meanwhile
    // (`overtaken`); if one did, a port this start opened is closed again.
    StartResult StartUnlessOvertaken(QString& comName, QString& comSettings, QString& commandTT,
                                     QString& deviceAddress,
                                     const std::function<bool()>& overtaken);

    // Sends one request: both buffers are emptied first, then the whole block goes out and a
    // reply is awaited (CommState 4). A port that vanished under the link yields no reply.
    void SendRequest(const QByteArray& frame);
    // The block of a communication event: the whole input buffer, with both buffers emptied.
    QByteArray TakeBlock();

    // The stage messages, for the windows' own tests.
    static QString StageMessage(int stage);
    static const QString kErrorTitle;

private:
    void SetUpControl();
    platform::SerialControl& control_;
};

} // namespace ktrf

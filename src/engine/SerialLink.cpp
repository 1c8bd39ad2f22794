#include "engine/SerialLink.h"

#include "common/SharedState.h"
#include "common/Steps.h"
#include "common/StringHelpers.h"
#include "engine/CommandTimer.h"
#include "engine/PortList.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <array>
#include <exception>

namespace ktrf {

namespace {

// Runs one step on the serial control, which raises its errors: false when it raised one.
template <typename F> bool Attempt(F&& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

const QString SerialLink::kErrorTitle = QStringLiteral("错误提示       ");

QString SerialLink::StageMessage(int stage) {
    static const std::array<QString, 7> texts{
        QStringLiteral("  无可用串口！         "),
        QStringLiteral("  命令间隔时间(1~32767)设置错误！         "),
        QStringLiteral("  从机地址(0~255)格式设置错误！         "),
        QStringLiteral("  无效的串口号！         "),
        QStringLiteral("  波特率或通信数据格式设置错误！         "),
        QStringLiteral("  串口被占用！         "),
        QStringLiteral("  启动通信错误！         "),
    };
    return texts.at(static_cast<std::size_t>(stage));
}

bool SerialLink::StartComm(QString& comName, QString& comSettings, QString& commandTT,
                           QString& deviceAddress) {
    bool openedHere = false;
    // A stage that failed: a port this call opened is not left held (every later start would
    // find it in use), and the stage's message is shown.
    const auto fail = [this, &openedHere](int stage) {
        if (openedHere && control_.portOpen()) {
            (void)Attempt([this] { control_.setPortOpen(false); });
        }
        platform::ShowMessage(StageMessage(stage), kErrorTitle, true);
        return false;
    };

    if (comName.isEmpty()) {
        return fail(0);
    }

    commandTT = TrimBlanks(commandTT);
    if (!IsDigits(commandTT)) {
        return fail(1);
    }
    const auto interval = DigitsValue(commandTT, 32768);
    if (interval < 1 || interval > 32767) {
        return fail(1);
    }

    deviceAddress = TrimBlanks(deviceAddress);
    if (!IsDigits(deviceAddress)) {
        return fail(2);
    }
    const auto address = DigitsValue(deviceAddress, 256);
    if (address > 255) {
        return fail(2);
    }

    const auto port = ComPortNumber(comName);
    // A number whose device has gone (an adapter pulled out) is as invalid as none.
    if (!port || platform::services().ports->devicePath(*port).isEmpty() ||
        !Attempt([&] { control_.setCommPort(*port); })) {
        return fail(3);
    }

    if (!Attempt([&] { control_.setSettings(comSettings); })) {
        return fail(4);
    }

    // Opened and closed once: a port held elsewhere fails here, before anything is set up. A
    // free port whose device cannot take the settings is not in use: that is the settings'
    // message.
    try {
        control_.setPortOpen(true);
        platform::DoEvents();
        control_.setPortOpen(false);
        platform::DoEvents();
    } catch (const platform::SerialSettingsError&) {
        return fail(4);
    } catch (const std::exception&) {
        return fail(5);
    }

    if (!Attempt([this] { SetUpControl(); })) {
        return fail(6);
    }

    CommState = ExchangeValue(Exchange::Ready);
    SlaveAddr = static_cast<std::int16_t>(address);
    ScanList = 0;
    RegPtr = 0;

    if (!Attempt([&] { StartCommandTimer(static_cast<std::int32_t>(interval)); })) {
        return fail(6);
    }
    if (!Attempt([this] { control_.setPortOpen(true); })) {
        return fail(6);
    }
    openedHere = true;
    platform::DoEvents();
    if (!Attempt([this] {
            control_.setOutBufferCount(0);
            control_.setInBufferCount(0);
        })) {
        return fail(6);
    }

    CommRun = true;
    return true;
}

// Every engine window sets its serial control up alike before it opens the port for good.
void SerialLink::SetUpControl() {
    control_.setDTREnable(false);
    control_.setEOFEnable(false);
    control_.setRTSEnable(false);
    control_.setHandshaking(platform::SerialControl::comNone);
    control_.setInBufferSize(1024);
    control_.setOutBufferSize(1024);
    control_.setInputMode(platform::SerialControl::comInputModeBinary);
    control_.setNullDiscard(false);
    control_.setParityReplace(QStringLiteral("?"));
}

SerialLink::StartResult SerialLink::StartUnlessOvertaken(QString& comName, QString& comSettings,
                                                         QString& commandTT, QString& deviceAddress,
                                                         const std::function<bool()>& overtaken) {
    const bool ok = StartComm(comName, comSettings, commandTT, deviceAddress);
    if (overtaken()) {
        if (ok) {
            StopComm();
        }
        return StartResult::Overtaken;
    }
    return ok ? StartResult::Started : StartResult::Failed;
}

void SerialLink::StopComm() {
    CommRun = false;
    if (control_.portOpen()) {
        control_.setPortOpen(false);
    }
}

bool SerialLink::StartCommUnchecked(const QString& comName, const QString& comSettings,
                                    const QString& commandTT, QString& deviceAddress) {
    bool openedHere = false;
    try {
        const auto port = ComPortNumber(comName);
        if (!port) {
            return false;
        }
        control_.setCommPort(*port);
        control_.setSettings(comSettings);

        control_.setPortOpen(true);
        platform::DoEvents();
        control_.setPortOpen(false);
        platform::DoEvents();

        SetUpControl();

        // Without the checks a value still has to be a number that fits its field.
        deviceAddress = TrimBlanks(deviceAddress);
        bool addressOk = false;
        const short address = deviceAddress.toShort(&addressOk);
        bool intervalOk = false;
        const int interval = commandTT.toInt(&intervalOk);
        if (!addressOk || !intervalOk) {
            return false;
        }
        CommState = 0;
        SlaveAddr = address;
        ScanList = 0;
        RegPtr = 0;

        StartCommandTimer(interval);

        control_.setPortOpen(true);
        openedHere = true;
        platform::DoEvents();
        control_.setOutBufferCount(0);
        control_.setInBufferCount(0);

        CommRun = true;
        return true;
    } catch (const std::exception&) {
    }
    if (openedHere && control_.portOpen()) {
        try {
            control_.setPortOpen(false);
        } catch (const std::exception&) {
        }
    }
    return false;
}

void SerialLink::SendRequest(const QByteArray& frame) {
    control_.clearBuffers();
    try {
        control_.output(frame);
    } catch (const platform::SerialError&) {
        // The adapter went away under the open port: the reply will simply not come.
    }
    CommState = ExchangeValue(Exchange::Awaiting);
}

QByteArray SerialLink::TakeBlock() {
    QByteArray block = control_.input();
    control_.clearBuffers();
    return block;
}

} // namespace ktrf

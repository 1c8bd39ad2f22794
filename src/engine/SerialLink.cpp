#include "engine/SerialLink.h"

#include "common/SharedState.h"
#include "common/StringHelpers.h"
#include "engine/CommandTimer.h"
#include "engine/PortList.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"

#include <array>
#include <exception>

namespace ktrf {

namespace {

// Raised inside a stage; handled like an error of the serial control.
struct StageFailed {};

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
    int stage = 0;
    bool openedHere = false;
    try {
        if (comName.isEmpty()) {
            throw StageFailed{};
        }

        stage = 1;
        commandTT = TrimBlanks(commandTT);
        if (!IsDigits(commandTT)) {
            throw StageFailed{};
        }
        const auto interval = DigitsValue(commandTT, 32768);
        if (interval < 1 || interval > 32767) {
            throw StageFailed{};
        }

        stage = 2;
        deviceAddress = TrimBlanks(deviceAddress);
        if (!IsDigits(deviceAddress)) {
            throw StageFailed{};
        }
        const auto address = DigitsValue(deviceAddress, 256);
        if (address > 255) {
            throw StageFailed{};
        }

        stage = 3;
        const auto port = ComPortNumber(comName);
        // A number whose device has gone (an adapter pulled out) is as invalid as none.
        if (!port || platform::services().ports->devicePath(*port).isEmpty()) {
            throw StageFailed{};
        }
        control_.setCommPort(*port);

        stage = 4;
        control_.setSettings(comSettings);

        stage = 5;
        control_.setPortOpen(true);
        platform::DoEvents();
        control_.setPortOpen(false);
        platform::DoEvents();

        stage = 6;
        control_.setDTREnable(false);
        control_.setEOFEnable(false);
        control_.setRTSEnable(false);
        control_.setHandshaking(platform::SerialControl::comNone);
        control_.setInBufferSize(1024);
        control_.setOutBufferSize(1024);
        control_.setInputMode(platform::SerialControl::comInputModeBinary);
        control_.setNullDiscard(false);
        control_.setParityReplace(QStringLiteral("?"));

        CommState = 0;
        SlaveAddr = static_cast<std::int16_t>(address);
        ScanList = 0;
        RegPtr = 0;

        StartCommandTimer(static_cast<std::int32_t>(interval));

        control_.setPortOpen(true);
        openedHere = true;
        platform::DoEvents();
        control_.setOutBufferCount(0);
        control_.setInBufferCount(0);

        CommRun = true;
        return true;
    } catch (const StageFailed&) {
    } catch (const std::exception&) {
    }
    // A port this call opened is not left held: every later start would find it in use.
    if (openedHere && control_.portOpen()) {
        try {
            control_.setPortOpen(false);
        } catch (const std::exception&) {
        }
    }
    platform::ShowMessage(StageMessage(stage), kErrorTitle, true);
    return false;
}

void SerialLink::StopComm() {
    CommRun = false;
    if (control_.portOpen()) {
        control_.setPortOpen(false);
    }
}

void SerialLink::SendRequest(const QByteArray& frame) {
    control_.setOutBufferCount(0);
    control_.setInBufferCount(0);
    try {
        control_.output(frame);
    } catch (const platform::SerialError&) {
        // The adapter went away under the open port: the reply will simply not come.
    }
    CommState = 4;
}

QByteArray SerialLink::TakeBlock() {
    QByteArray block = control_.input();
    control_.setOutBufferCount(0);
    control_.setInBufferCount(0);
    return block;
}

} // namespace ktrf

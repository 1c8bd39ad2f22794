#include "engine/TxComm.h"

#include "common/ModelTable.h"
#include "common/SharedState.h"
#include "common/Steps.h"
#include "common/StringHelpers.h"
#include "engine/CommandTimer.h"
#include "platform/Services.h"

#include <QStringList>
#include <algorithm>

namespace ktrf {

namespace {

int SelRow() {
    return SelModule >= 0 && SelModule < kModuleRows ? SelModule : -1;
}

std::int32_t NumberOf(const QString& text) {
    const QString t = TrimBlanks(text);
    return IsDigits(t) ? static_cast<std::int32_t>(DigitsValue(t, 65535)) : 0;
}

// A pending change's codes back to a baud rate and a format text.
void TurnRowBack(int row) {
    if (row < 0) {
        return;
    }
    ModuleFormat[row] = FormatFromPendingCode(ModuleFormat[row]);
    ModuleBaud[row] = BaudFromPendingCode(ModuleBaud[row]);
}

void ForgetOldSettings() {
    CommChangeOldAddr.clear();
    CommChangeOldBaud = 0;
    CommChangeOldFormat.clear();
}

// The row as it was before the Download put the change into it. Without kept settings the
// codes are at least turned back into valid line settings.
void RestoreOldSettings(int row) {
    if (row >= 0 && !CommChangeOldFormat.isEmpty()) {
        ModuleAddr[row] = CommChangeOldAddr;
        ModuleBaud[row] = CommChangeOldBaud;
        ModuleFormat[row] = CommChangeOldFormat;
    } else {
        TurnRowBack(row);
    }
    ForgetOldSettings();
}

TxComm* g_window = nullptr;

// The member function Step hides the enum's name inside the class.
using S = ktrf::Step;

} // namespace

class TxComm::Scope {
public:
    Scope(TxComm& window, int& depth) : window_(window), depth_(depth) { ++depth_; }
    ~Scope() {
        --depth_;
        // No nested loop of this handler can reach a destroyed window any more, and the
        // deferred delete runs when the loop that called the handler regains control.
        if (window_.destroyWhenIdle_ && !window_.inHandler()) {
            window_.destroyWhenIdle_ = false;
            window_.deleteLater();
        }
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    TxComm& window_;
    int& depth_;
};

const QString TxComm::kCaption = QStringLiteral("通信标准");
const QString TxComm::kRefusedChange = QStringLiteral("无法设置该型号通信参数");

TxComm::TxComm(QWidget* parent)
    : QWidget(parent), Timer1([this] { Timer1_Timer(); }), link_(MSCommZ) {
    setWindowTitle(kCaption);
    MSCommZ.onComm = [this] { MSCommZ_OnComm(); };
    Timer1.setInterval(1);
    Timer1.setEnabled(true);
    RestWhileStopped();
}

TxComm::~TxComm() {
    Unload();
    MSCommZ.onComm = nullptr;
    if (g_window == this) {
        g_window = nullptr;
    }
}

bool TxComm::StartComm(QString& comName, QString& comSettings, QString& commandTT,
                       QString& deviceAddress) {
    if (unloaded_) {
        return false;
    }
    const Scope scope(*this, startDepth_);
    const unsigned stops = stopCount_;
    // StartComm lets the message loop run: a stop or an unload that comes meanwhile wins.
    const auto result =
        link_.StartUnlessOvertaken(comName, comSettings, commandTT, deviceAddress,
                                   [&] { return unloaded_ || stopCount_ != stops; });
    if (result != SerialLink::StartResult::Started) {
        return false;
    }
    live_ = true;
    ForgetAnswered();
    // Wake the timer from its rest so the first interval is measured from now.
    Timer1.setEnabled(false);
    Timer1.setEnabled(true);
    return true;
}

void TxComm::StopComm() {
    ++stopCount_;
    live_ = false;
    // A frame the monitor staged and that has not gone out belongs to this run: a later start
    // may be on another port or module.
    WriteReq = false;
    link_.StopComm();
    RestWhileStopped();
}

void TxComm::RestWhileStopped() {
    // While the engine is stopped every tick would do nothing: the timer sleeps until the next
    // start enables it again, so an idle window costs no wake-ups.
    if (!CommRun) {
        Timer1.rest();
    }
}

void TxComm::Unload() {
    if (unloaded_) {
        return;
    }
    unloaded_ = true;
    Timer1.setEnabled(false);
    WriteReq = false;
    if (live_) {
        CommRun = false;
        live_ = false;
    }
    if (MSCommZ.portOpen()) {
        try {
            MSCommZ.setPortOpen(false);
        } catch (const platform::SerialError&) {
        }
    }
    DropCutOffSequence();
}

void TxComm::DropCutOffSequence() {
    // The next panel would otherwise carry the rest out on its own module.
    const int row = SelRow();
    const S step = StepOf(CommStep);
    if (step == S::StartDownload && SetCommReq) {
        RestoreOldSettings(row);
    } else if (step == S::ChangeSent || (step >= S::PortClosed0 && step <= S::TurnRowBack)) {
        // The module has been told its new settings; the row follows it. Code 54 itself
        // turns the row back, so up to its tick the row still holds the codes.
        TurnRowBack(row);
    }
    CommStep = StepValue(S::Scan);
    SetCommReq = false;
    DownFromCopy = false;
}

void TxComm::Timer1_Timer() {
    if (unloaded_ || tickDepth_ > 0) {
        return;
    }
    if (!CommRun) {
        RestWhileStopped();
        return;
    }
    if (!CommandTimeUp()) {
        Timer1.idleUntil(CommandEarliestDue());
        return;
    }
    {
        const Scope scope(*this, tickDepth_);
        NoteDownloadWriteOutcome();
        CommState = ExchangeValue(Exchange::Ready);
        Step();
    }
    // The step has moved the gate on: no tick before the next interval can be admitted, so
    // the timer sleeps until then rather than waking a millisecond from now to learn it. A
    // timer that woke exactly when each interval is due would make the gate's lateness
    // correction swing for ever (a tick 1 ms late, the next 1 ms early, the next late again),
    // so after a late tick it wakes half the lateness after the due time: the swing dies out
    // within a few requests and the mean period stays the interval.
    if (!unloaded_ && CommRun) {
        const std::uint64_t settle = TickCorrection > 0 ? std::uint64_t(TickCorrection) / 2 : 0;
        Timer1.idleUntil(CommandEarliestDue() + settle);
    }
}

void TxComm::NoteDownloadWriteOutcome() {
    // The scheduler goes on whatever the reply was; only the panel can tell the user.
    if (downloadWriteSent_ && CommState != ExchangeValue(Exchange::Accepted)) {
        DownloadFailed = true;
    }
    downloadWriteSent_ = false;
}

void TxComm::Step() {
    switch (StepOf(CommStep)) {
    case S::Scan:
        if (WriteReq) {
            SendFrame();
        } else {
            Scan();
        }
        break;
    case S::StartDownload:
        if (SetCommReq) {
            BeginChange();
        } else {
            RegPtr = DRegStart;
            CommStep = StepValue(S::DownloadRegisters);
        }
        break;
    case S::DownloadRegisters:
        DownloadBlock();
        break;
    case S::DownloadCoils:
        DownloadCoils();
        break;
    case S::EndOfRequest:
        DownFromCopy = false;
        CommStep = StepValue(S::Scan);
        break;
    case S::ChangeSent:
        SetCommReq = false;
        link_.StopComm();
        CommRun = true; // the sequence goes on with the port closed
        CommStep = StepValue(S::PortClosed0);
        break;
    case S::PortClosed0:
    case S::PortClosed1:
    case S::PortClosed2:
    case S::PortClosed3:
    case S::Reopened0:
    case S::Reopened1:
    case S::Reopened2:
        Watchdog = 0;
        ++CommStep;
        break;
    case S::TurnRowBack:
        TurnRowBack(SelRow());
        CommStep = StepValue(S::ReopenAtNewSettings);
        break;
    case S::ReopenAtNewSettings:
        ReopenAtNewSettings();
        break;
    case S::RestartDownload:
        Watchdog = 0;
        ReadCycles = 0;
        RegPtr = DRegStart;
        CommStep = StepValue(S::DownloadRegisters);
        break;
    case S::AutoTune0:
    case S::AutoTune1:
    case S::AutoTune2:
    case S::AutoTune3:
    case S::SwitchCoil0:
    case S::SwitchCoil1:
    case S::SwitchCoil2:
    case S::SwitchCoil3:
        WriteAck = false;
        CommStep = StepValue(S::EndOfRequest);
        Send(WriteCoilRequest(static_cast<std::uint8_t>(SlaveAddr), CoilAddr, CoilValue));
        break;
    default:
        break;
    }
}

void TxComm::Scan() {
    FlagArray& current = ScanList == 0 ? DMonitor : MMonitor;
    FlagArray& other = ScanList == 0 ? MMonitor : DMonitor;
    std::int32_t p = FindNextMonitored(RegPtr, current);
    if (p == -1) {
        p = FindNextMonitored(0, other);
        if (p != -1) {
            ScanList = ScanList == 0 ? 1 : 0;
        } else {
            p = FindNextMonitored(0, current);
        }
    }
    if (p == -1) {
        // Nothing is flagged in either list: there is nothing to read.
        return;
    }
    RegPtr = p;
    RtuRequest request;
    const auto address = static_cast<std::uint8_t>(SlaveAddr);
    const std::int32_t dEnd = MonitorScan ? MonitorDEnd : DRegEnd;
    const std::int32_t mEnd = MonitorScan ? MonitorMEnd : MRegEnd;
    if (ScanList == 0) {
        const std::int32_t last = LastMonitoredInWindow(RegPtr, DMonitor, 32, dEnd);
        ReqCount = last - RegPtr + 1;
        request = ReadRegistersRequest(address, RegPtr, ReqCount);
        RegPtr = last + 1;
        if (RegPtr > dEnd) {
            RegPtr = 0;
            ScanList = 1;
        }
    } else {
        const std::int32_t last = LastMonitoredInWindow(RegPtr, MMonitor, 512, mEnd);
        ReqCount = last - RegPtr + 1;
        request = ReadCoilsRequest(address, RegPtr, ReqCount);
        RegPtr = last + 1;
        if (RegPtr > mEnd) {
            RegPtr = 0;
            ScanList = 0;
            if (ReadCycles < 200) {
                ++ReadCycles;
            }
        }
    }
    WriteAck = false;
    Send(request);
}

void TxComm::DownloadBlock() {
    const std::int32_t start = RegPtr;
    const std::int32_t n = std::min<std::int32_t>(32, DRegEnd + 1 - start);
    if (n <= 0 || start < 0) {
        RegPtr = MRegStart;
        CommStep = StepValue(S::DownloadCoils);
        return;
    }
    DownCount = static_cast<std::int16_t>(DownCount + n);
    RegPtr = start + n;
    WriteAck = false;
    if (RegPtr > DRegEnd) {
        RegPtr = MRegStart;
        CommStep = StepValue(S::DownloadCoils);
    }
    const auto& values = DownFromCopy ? DownDReg : DReg;
    downloadWriteSent_ = true;
    Send(WriteRegistersRequest(static_cast<std::uint8_t>(SlaveAddr), start,
                               &values[static_cast<std::size_t>(start)], n));
}

void TxComm::DownloadCoils() {
    const std::int32_t start = RegPtr;
    const std::int32_t n = MRegEnd + 1 - start;
    CommStep = StepValue(S::EndOfRequest);
    if (n <= 0 || start < 0) {
        return;
    }
    WriteAck = false;
    const auto& values = DownFromCopy ? DownMReg : MReg;
    downloadWriteSent_ = true;
    Send(WriteCoilsRequest(static_cast<std::uint8_t>(SlaveAddr), start,
                           &values[static_cast<std::size_t>(start)], n));
}

void TxComm::BeginChange() {
    const int row = SelRow();
    const ModelInfo* model = row < 0 ? nullptr : ModelNamed(ModuleName[row]);
    if (model == nullptr || !model->takesCommChange) {
        // Other models have no communication registers: the request is dropped, and the
        // row gets back the settings at which the module still answers.
        platform::ShowMessage(kRefusedChange, QStringLiteral("KTRF"), false);
        if (unloaded_) {
            return; // unloading has dropped it already
        }
        RestoreOldSettings(row);
        SetCommReq = false;
        DownFromCopy = false;
        CommStep = StepValue(S::Scan);
        return;
    }
    const RtuRequest request =
        CommParamWrite(static_cast<std::uint8_t>(SlaveAddr), NumberOf(ModuleAddr[row]),
                       ModuleBaud[row], RespDelay, NumberOf(ModuleFormat[row]));
    WriteAck = false;
    CommStep = StepValue(S::ChangeSent);
    DownCount = static_cast<std::int16_t>(DownCount + 1);
    ForgetOldSettings();
    downloadWriteSent_ = true;
    Send(request);
}

void TxComm::ReopenAtNewSettings() {
    const int row = SelRow();
    QString comName = ComName;
    QString settings;
    QString commandTT = QStringLiteral("400");
    QString ignoredAddress;
    if (row >= 0) {
        settings = QString::number(ModuleBaud[row]) + QLatin1Char(',') + ModuleFormat[row];
    }
    QString& address = row >= 0 ? ModuleAddr[row] : ignoredAddress;
    const unsigned stops = stopCount_;
    // The engine may be stopped or unloaded while StartComm lets the message loop run.
    const auto result = link_.StartUnlessOvertaken(
        comName, settings, commandTT, address, [&] { return unloaded_ || stopCount_ != stops; });
    if (result == SerialLink::StartResult::Started) {
        live_ = true;
        // Answers at the old settings say nothing of the module at the new ones.
        ForgetAnswered();
        CommStep = StepValue(S::Reopened0);
    }
}

void TxComm::Send(const RtuRequest& request) {
    if (request.frame.isEmpty()) {
        return; // a block that fits no frame goes nowhere
    }
    TxBuf = request.frame;
    MSCommZ.setRThreshold(request.threshold);
    SendTxBuf();
}

void TxComm::SendTxBuf() {
    TxFunc = TxBuf.size() > 1 ? static_cast<std::uint8_t>(TxBuf.at(1)) : 0;
    link_.SendRequest(TxBuf);
}

void TxComm::SendFrame() {
    WriteReq = false;
    if (WriteLen < 2 || WriteLen > static_cast<std::int16_t>(WriteBuf.size())) {
        return;
    }
    Send({QByteArray(reinterpret_cast<const char*>(WriteBuf.data()), WriteLen), kWriteReplyLength});
}

void TxComm::MSCommZ_OnComm() {
    const Scope scope(*this, commDepth_);
    const int event = MSCommZ.commEvent();
    const QByteArray block = link_.TakeBlock();
    if (unloaded_) {
        return;
    }
    ReplyContext context;
    context.receiveEvent = event == platform::SerialControl::comEvReceive;
    context.commStep = CommStep;
    context.commState = CommState;
    context.slaveAddr = SlaveAddr;
    context.txFunc = TxFunc;
    context.txBuf = TxBuf;
    context.reqCount = ReqCount;
    const ReplyVerdict v = JudgeReply(context, block);
    if (v.resetsWatchdog()) {
        Watchdog = 0;
    }
    switch (v.outcome) {
    case ReplyVerdict::Dropped:
        break;
    case ReplyVerdict::ChangeAnswer:
        CommState = 2;
        break;
    case ReplyVerdict::Rejected:
        CommState = 1;
        break;
    case ReplyVerdict::Accepted:
        CommState = 2;
        WriteAck = true;
        std::copy(v.registers.begin(), v.registers.end(), DReg.begin() + v.start);
        std::copy(v.coils.begin(), v.coils.end(), MReg.begin() + v.start);
        CountAnswered(v);
        break;
    case ReplyVerdict::UnknownAccept:
        WriteAck = true;
        CommState = 1;
        break;
    }
}

void TxComm::ForgetAnswered() {
    dAnswered_.reset();
    mAnswered_.reset();
    RangeAnswered = 0;
}

void TxComm::CountAnswered(const ReplyVerdict& v) {
    const auto mark = [&v](auto& answered, std::size_t count, std::int32_t first,
                           std::int32_t last) {
        const std::int32_t from = std::max<std::int32_t>(first, static_cast<std::int32_t>(v.start));
        const std::int32_t to =
            std::min<std::int32_t>(last, static_cast<std::int32_t>(v.start + count) - 1);
        for (std::int32_t k = from; k <= to; ++k) {
            if (!answered.test(static_cast<std::size_t>(k))) {
                answered.set(static_cast<std::size_t>(k));
                ++RangeAnswered;
            }
        }
    };
    if (!v.registers.empty()) {
        mark(dAnswered_, v.registers.size(), DRegStart, DRegEnd);
    }
    if (!v.coils.empty()) {
        mark(mAnswered_, v.coils.size(), MRegStart, MRegEnd);
    }
}

TxComm& TxCommWindow() {
    if (!g_window) {
        g_window = new TxComm();
    }
    return *g_window;
}

TxComm* LoadedTxComm() {
    return g_window;
}

void UnloadTxComm() {
    TxComm* w = g_window;
    if (!w) {
        return;
    }
    g_window = nullptr;
    w->Unload();
    if (w->inHandler()) {
        // A handler of the window is still on the stack, maybe inside a message box or a
        // "let the message loop run" whose loop would deliver a deferred delete at once.
        w->destroyWhenIdle_ = true;
    } else {
        delete w;
    }
}

} // namespace ktrf

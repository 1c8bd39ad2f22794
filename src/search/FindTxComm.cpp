/*
 * Implements the search engine as a step machine driven by Timer1. Each tick runs steps until one
 * of them has to wait: it picks a rate from BaudLeft (19200 first) and a format from FormatLeft,
 * reopens the port at that setting and then polls one station per tick. MSCommZ_OnComm checks each
 * reply and, for a known model code, fills the next row of the shared Module tables and adds a
 * line to the form's list. EndSearch closes the port, resets the form unless superseded and hands
 * the engine back to the form. depth_ counts nested handlers so that the form knows when it may
 * destroy the engine.
 */
#include "search/FindTxComm.h"

#include "common/ByteOrder.h"
#include "common/Crc16.h"
#include "common/HandlerDepth.h"
#include "common/SharedState.h"
#include "engine/RtuFrames.h"
#include "platform/Services.h"
#include "search/FormErr.h"
#include "search/FormFind.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace ktrf {

namespace {

// Bit k of BaudMask, and bit k of FormatMask with its settings suffix.
constexpr std::array<std::int32_t, 6> kBaudOfBit{115200, 57600, 38400, 19200, 9600, 4800};
constexpr std::array<const char*, 4> kFormatOfBit{",n,8,1", ",n,8,2", ",o,8,1", ",e,8,1"};
// 19200 is bit 3 of BaudMask. FirstRate tries it first and removes it from BaudLeft, so NextRate
// does not try it again.
constexpr int kBit19200 = 3;

// One station is polled per tick, so a full pass over 255 stations at one setting takes about 38
// s.
constexpr int kTickMs = 150;
constexpr int kRequestBytes = 8;
// A block of 512 bytes or more is rejected before its CRC is checked.
constexpr int kMaxBlock = 512;
// Bytes 0..6 carry station, function, count, model code and version.
constexpr int kShortestReply = 7;

// Lowest set bit among bits 0..bits-1, or -1.
int LowestBit(std::int16_t mask, int bits) {
    // Example: mask 0b0110 with 4 bits gives 1.
    for (int k = 0; k < bits; ++k) {
        if ((mask >> k) & 1) {
            return k;
        }
    }
    return -1;
}

std::int16_t WithoutBit(std::int16_t mask, int k) {
    return static_cast<std::int16_t>(mask & ~(1 << k));
}

} // namespace

// The table is built once, at compile time, from kModels: models without a code are skipped and
// the rest keep their order.
const std::array<ModelCodeEntry, kIdentifiedModels>& ModelCode() {
    static constexpr auto table = [] {
        std::array<ModelCodeEntry, kIdentifiedModels> entries{};
        std::size_t k = 0;
        for (const ModelInfo& m : kModels) {
            if (m.code) {
                entries[k++] = {*m.code, m.name.data(), m.description.data()};
            }
        }
        return entries;
    }();
    return table;
}

// A linear search: the first entry with the code is returned, or nullptr when none matches.
const ModelCodeEntry* FindModelCode(std::int16_t code) {
    for (const auto& entry : ModelCode()) {
        if (entry.code == code) {
            return &entry;
        }
    }
    return nullptr;
}

RtuRequest IdRequest(int station) {
    return ReadRegistersRequest(static_cast<std::uint8_t>(station), 0, 2);
}

// Columns are separated by fixed runs of spaces; the address is right-aligned to 3 characters and
// the baud to 6. The version shows its first digit, a dot and its last two digits, so 105 shows as
// 1.05.
QString SearchListLine(int row, const QString& description) {
    const auto r = static_cast<std::size_t>(row);
    const QString ver = QString::number(ModuleVer[r]);
    const QString baud = QString::number(ModuleBaud[r]);
    return ModuleName[r] + QString(12, u' ') + ver.left(1) + u'.' + ver.right(2) +
           QString(9, u' ') + (QStringLiteral("  ") + ModuleAddr[r]).right(3) + QString(10, u' ') +
           (QStringLiteral("   ") + baud).right(6) + QString(9, u' ') + ModuleFormat[r] +
           QString(7, u' ') + description;
}

FindTxComm::FindTxComm(FormFind& form)
    : Timer1([this] { Timer1_Timer(); }), form_(form), link_(MSCommZ) {
    MSCommZ.onComm = [this] { MSCommZ_OnComm(); };
    // Form_Load; the timer runs from the moment the engine is loaded.
    Go(SearchStep::FirstRate);
    // The first tick comes one interval after construction and starts at FirstRate.
    Timer1.setInterval(kTickMs);
    Timer1.setEnabled(true);
}

// Unloading releases the port (the serial control closes it).
FindTxComm::~FindTxComm() {
    MSCommZ.onComm = nullptr;
}

void FindTxComm::Timer1_Timer() {
    // Ticks that still arrive after the end are ignored.
    if (ended_) {
        return;
    }
    // The guard keeps Busy() true while DoEvents lets other handlers run inside this one.
    const HandlerDepth depth(depth_);
    form_.Label3->setText(QString::number(FindStep));
    // A stop request makes the next step End, which is handled in this same tick.
    if (SearchStop) {
        Go(SearchStep::End);
    }
    // A step that ends with continue chains into the next step within this tick; a step that
    // returns waits for the next tick.
    for (;;) {
        switch (static_cast<SearchStep>(FindStep)) {
        case SearchStep::FirstRate:
            BaudLeft = BaudMask;
            // If 19200 is not chosen, NextRate picks the lowest chosen rate at the next tick.
            if (((BaudLeft >> kBit19200) & 1) == 0) {
                Go(SearchStep::NextRate);
                return;
            }
            BaudLeft = WithoutBit(BaudLeft, kBit19200);
            FindBaud = 19200;
            FormatLeft = FormatMask;
            Go(SearchStep::NextFormat);
            continue;
        case SearchStep::NextRate: {
            // Bits are taken lowest first, so the rates go from 115200 downward.
            const int k = LowestBit(BaudLeft, static_cast<int>(kBaudOfBit.size()));
            if (k < 0) {
                Go(SearchStep::End);
                return;
            }
            BaudLeft = WithoutBit(BaudLeft, k);
            FindBaud = kBaudOfBit[static_cast<std::size_t>(k)];
            FormatLeft = FormatMask;
            Go(SearchStep::NextFormat);
            continue;
        }
        case SearchStep::NextFormat: {
            const int k = LowestBit(FormatLeft, static_cast<int>(kFormatOfBit.size()));
            // No formats are left at this rate, so the next rate is chosen in this same tick.
            if (k < 0) {
                Go(SearchStep::NextRate);
                continue;
            }
            FormatLeft = WithoutBit(FormatLeft, k);
            FindFormat = QString::fromLatin1(kFormatOfBit[static_cast<std::size_t>(k)]);
            // The port is closed now; PortClosed takes one tick, and the port is reopened at
            // OpenAtSetting on the tick after that.
            Go(SearchStep::PortClosed);
            StopComm();
            platform::DoEvents();
            return;
        }
        case SearchStep::PortClosed:
            Go(SearchStep::OpenAtSetting);
            return;
        case SearchStep::OpenAtSetting: {
            QString comName = ComName;
            QString settings = QString::number(FindBaud) + FindFormat;
            QString commandTT = QStringLiteral("100");
            QString address = QStringLiteral("1");
            // The lambda lets the link tell whether the search has ended while the port was being
            // opened.
            const auto result = link_.StartUnlessOvertaken(comName, settings, commandTT, address,
                                                           [this] { return ended_; });
            if (result == SerialLink::StartResult::Overtaken) {
                // The search was ended while the port was being opened: it stays closed.
                StopComm();
                return;
            }
            if (result == SerialLink::StartResult::Started) {
                // DoEvents can run EndSearch, so ended_ is checked again before polling starts.
                platform::DoEvents();
                if (ended_) {
                    StopComm();
                    return;
                }
                // The station count restarts at 0, so the first poll asks station 1.
                FindStation = 0;
                Go(SearchStep::Opened);
            } else {
                // For any other result the failure box is shown and the search ends at the next
                // tick.
                ReportPortFailure();
            }
            return;
        }
        case SearchStep::Opened:
            Go(SearchStep::PollStation);
            return;
        case SearchStep::PollStation:
            // The device went away under the search (the serial control closed the port):
            // the remaining stations cannot be asked.
            if (!MSCommZ.portOpen()) {
                ReportPortFailure();
                return;
            }
            // A false result means this pass has no stations left, so the next format is tried in
            // this same tick.
            if (PollStation()) {
                return;
            }
            Go(SearchStep::NextFormat);
            continue;
        case SearchStep::End:
            EndSearch();
            return;
        default:
            // No other step is ever set; a stray value ends the search rather than stall it.
            Go(SearchStep::End);
            return;
        }
    }
}

void FindTxComm::ReportPortFailure() {
    FormErr* err = FormErr::Show();
    // A Language of 0 shows the Chinese text; any other value shows the English text.
    err->Label1->setText(Language == 0 ? QStringLiteral("串口启动失败")
                                       : QStringLiteral("Serial port startup failed"));
    Go(SearchStep::End);
}

// LocalEnable holds one bit per station, 32 to a word. Bit b marks station b+1, because
// PollStation adds one to the result, and the search begins at `from`, the last station polled.
// For example, with only bits 0 and 9 set, from 0 gives 0 (station 1), from 1 gives 9 (station
// 10), and from 10 gives 255, which ends the pass.
int FindTxComm::NextMarkedStation(int from) {
    for (int bit = from; bit <= 254; ++bit) {
        const auto word =
            static_cast<std::uint32_t>(LocalEnable[static_cast<std::size_t>(bit / 32)]);
        if ((word >> (bit % 32)) & 1U) {
            return bit;
        }
    }
    return 255;
}

bool FindTxComm::PollStation() {
    TxBuf.resize(kRequestBytes);
    // In a full range, stations 1 to 255 are asked in turn; after station 255 the pass ends.
    if (FindStation >= 255) {
        return false;
    }
    if (SearchRange != 0) {
        FindStation = static_cast<std::int16_t>(NextMarkedStation(FindStation));
        if (FindStation >= 255) {
            return false;
        }
    }
    FindStation = static_cast<std::int16_t>(FindStation + 1);
    const RtuRequest request = IdRequest(FindStation);
    TxBuf = request.frame;
    // The receive threshold is set to the length of the answer, so the comm event comes once a
    // whole reply is in.
    MSCommZ.setRThreshold(request.threshold);
    link_.SendRequest(TxBuf);
    AdvanceProgress();
    return true;
}

void FindTxComm::AdvanceProgress() {
    QProgressBar* bar = form_.ProgressBar1;
    // The bar stops one short of its maximum and does not move while it is hidden.
    if (bar->value() + 1 < bar->maximum() && !bar->isHidden()) {
        bar->setValue(bar->value() + 1);
    }
}

void FindTxComm::EndSearch() {
    if (ended_) {
        return;
    }
    const HandlerDepth depth(depth_);
    // ended_ is set first, so a handler re-entered through DoEvents below, or any later call,
    // returns at once.
    ended_ = true;
    Timer1.setEnabled(false);
    StopComm();
    // SearchStop is cleared so that the next search does not stop at its first tick.
    SearchStop = false;
    platform::DoEvents();
    // A superseded engine leaves the form's controls to the newer search.
    if (!superseded_) {
        form_.ProgressBar1->setValue(0);
        form_.ProgressBar1->hide();
        form_.CommandFind->show();
        form_.CommandStopFind->hide();
        form_.CommandSetAll->setEnabled(true);
        form_.CommandCommFig->setEnabled(true);
    }
    MSCommZ.onComm = nullptr;
    // This is the last step. The depth guard is still held, so Busy() stays true until EndSearch
    // returns.
    form_.EngineUnloaded(this);
}

void FindTxComm::MSCommZ_OnComm() {
    if (ended_) {
        return;
    }
    const HandlerDepth depth(depth_);
    const int event = MSCommZ.commEvent();
    // The block is taken before any check, so an unwanted or late reply is not left in the link's
    // buffer to mix with the next one.
    const QByteArray block = link_.TakeBlock();
    // Only a receive event while a request awaits its answer counts; otherwise CommState is left
    // as it is.
    if (event != platform::SerialControl::comEvReceive ||
        CommState != ExchangeValue(Exchange::Awaiting)) {
        return;
    }
    const auto n = static_cast<std::int32_t>(block.size());
    if (n >= kMaxBlock) {
        CommState = ExchangeValue(Exchange::Rejected);
        return;
    }
    if (n < 2 || !FrameIntact(block)) {
        CommState = ExchangeValue(Exchange::Rejected);
        return;
    }
    // The state is Accepted once the CRC holds; a function code other than 0x03 turns it back to
    // Rejected.
    CommState = ExchangeValue(Exchange::Accepted);
    if (static_cast<std::uint8_t>(block.at(1)) != 0x03) {
        CommState = ExchangeValue(Exchange::Rejected);
        return;
    }
    // The receive threshold keeps shorter blocks out; one that slips through holds no model
    // code and version to read.
    if (n < kShortestReply) {
        CommState = ExchangeValue(Exchange::Rejected);
        return;
    }
    const auto byte = [&block](int i) { return static_cast<std::uint8_t>(block.at(i)); };
    // The list's item count is the next free row, so table rows and list lines stay in step.
    const int row = form_.List1->count();
    // Bytes 3 and 4 hold the model code. An unknown code leaves the reply Accepted but not listed.
    const ModelCodeEntry* model = FindModelCode(BytesToInt(byte(3), byte(4)));
    if (model == nullptr) {
        return;
    }
    // The result table is full: later answers are dropped, the search goes on.
    if (row >= kModuleRows) {
        return;
    }
    const auto r = static_cast<std::size_t>(row);
    ModuleName[r] = QString::fromLatin1(model->name);
    // The address comes from byte 0 of the reply and the version from bytes 5 and 6.
    ModuleAddr[r] = QString::number(byte(0));
    ModuleVer[r] = BytesToInt(byte(5), byte(6));
    ModuleBaud[r] = FindBaud;
    // mid(1) drops the leading comma, so ",n,8,1" is stored as "n,8,1".
    ModuleFormat[r] = FindFormat.mid(1);
    form_.List1->addItem(SearchListLine(row, QString::fromLatin1(model->description)));
}

} // namespace ktrf

#include "panels/PanelWindow.h"

#include "common/ModelTable.h"
#include "common/SharedState.h"
#include "common/Steps.h"
#include "engine/TxComm.h"
#include "panels/ModelCatalogue.h"
#include "panels/PanelBinding.h"
#include "panels/PanelInput.h"
#include "panels/PanelNumber.h"
#include "panels/ParamFile.h"
#include "platform/FileDialog.h"
#include "platform/Services.h"
#include "search/FormFind.h"
#include "search/LoadedWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <vector>

namespace ktrf {

namespace {

constexpr int kTickMs = 100;
constexpr std::int16_t kWatchdogLimit = 50;
constexpr std::int16_t kReadyCycles = 2;
constexpr int kFirstATCoil = 40;
constexpr double kLowestBaud = 4800;

// The mailbox codes a window reads and posts.
constexpr std::uint8_t kStepIdle = StepValue(Step::Scan);
constexpr std::uint8_t kStepDownload = StepValue(Step::StartDownload);
constexpr std::uint8_t kStepFirstATCoil = StepValue(Step::AutoTune0);

// The controls Save and Download read besides the bound ones, by element number.
constexpr int kStationBox = 0;    // TextDReg: station number
constexpr int kBaudList = 1;      // ComboxD: baud rate, the list index is the baud code
constexpr int kFormatList = 2;    // ComboxD: data format, the list index is the format code
constexpr int kRespDelayBox = 48; // TextDReg: response delay

QString ByLanguage(const char16_t* zh, const char16_t* en) {
    return QString::fromUtf16(Language == 0 ? zh : en);
}

int SelRow() {
    return SelModule >= 0 && SelModule < kModuleRows ? SelModule : -1;
}

// A text taken as a number the way a list's caption is read: its leading number, 0 when it
// has none.
double LeadingNumber(const QString& text) {
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() &&
           (t.at(n).isDigit() || t.at(n) == QLatin1Char('.') ||
            (n == 0 && (t.at(n) == QLatin1Char('-') || t.at(n) == QLatin1Char('+'))))) {
        ++n;
    }
    return ParsePanelNumber(QStringView(t).left(n)).value_or(0.0);
}

int RangeSize(std::int16_t first, std::int16_t last) {
    return last >= first ? last - first + 1 : 0;
}

// The panel's range of both images at one moment.
struct RangeCopy {
    std::vector<std::int16_t> d;
    std::vector<bool> m;

    static RangeCopy Take() {
        RangeCopy c;
        if (DRegEnd >= DRegStart && DRegStart >= 0) {
            c.d.assign(DReg.begin() + DRegStart, DReg.begin() + DRegEnd + 1);
        }
        if (MRegEnd >= MRegStart && MRegStart >= 0) {
            c.m.assign(MReg.begin() + MRegStart, MReg.begin() + MRegEnd + 1);
        }
        return c;
    }
    template <class D, class M> void PutInto(D& dImage, M& mImage) const {
        std::copy(d.begin(), d.end(), dImage.begin() + DRegStart);
        std::copy(m.begin(), m.end(), mImage.begin() + MRegStart);
    }
};

// The file dialog as Save and Open see it: the system's own, with a step run the moment it
// closes, before the parameter file is touched and before the message loop runs again. Only
// the first dialog counts; any other asked for meanwhile passes straight through.
class DialogWithClose final : public platform::FileDialogs {
public:
    explicit DialogWithClose(std::function<void()> onClose) : onClose_(std::move(onClose)) {
        platform::Services s = platform::services();
        inner_ = s.fileDialogs;
        s.fileDialogs = this;
        platform::installServices(s);
    }
    ~DialogWithClose() override {
        platform::Services s = platform::services();
        s.fileDialogs = inner_;
        platform::installServices(s);
    }
    DialogWithClose(const DialogWithClose&) = delete;
    DialogWithClose& operator=(const DialogWithClose&) = delete;

    QString ask(const platform::FileDialogRequest& request) override {
        if (asked_) {
            return inner_->ask(request);
        }
        asked_ = true;
        const QString name = inner_->ask(request);
        chosen = !name.isEmpty();
        if (onClose_) {
            onClose_();
        }
        return name;
    }

    bool chosen = false;

private:
    std::function<void()> onClose_;
    platform::FileDialogs* inner_ = nullptr;
    bool asked_ = false;
};

} // namespace

const QString PanelWindow::kRefusedChange = QStringLiteral("无法设置该型号通信参数");

QString PanelWindow::OpenFailedText() {
    return ByLanguage(u"打开失败!   ", u"Open failed. ");
}

QString PanelWindow::SaveFailedText() {
    return ByLanguage(u"保存失败!   ", u"Save failed. ");
}

QString PanelWindow::LowBaudText() {
    return ByLanguage(u"波特率设置过低 ", u"The baud rate is set too low ");
}

QString PanelWindow::DownloadFailedText() {
    return ByLanguage(u"下载失败！", u"Download failed.");
}

PanelWindow::Busy::Busy(PanelWindow& w) : w_(w) {
    ++w_.depth_;
}

PanelWindow::Busy::~Busy() {
    --w_.depth_;
    w_.LeaveHandler();
}

PanelWindow::PanelWindow(const PanelDesign& design, int atCount, QWidget* parent)
    : PanelForm(design, parent), Timer1([this] { Timer1_Timer(); }),
      atCount_(std::clamp(atCount, 0, 4)) {
    setWindowFlag(Qt::Window);
    Connect("CommandSaveDown", [this](int index) { CommandSaveDown_Click(index); });
    Connect("CommandAT", [this](int index) { CommandAT_Click(index); });
    Connect("CommandExit", [this](int) { CommandExit_Click(); });
    for (int k = 0; k < 3; ++k) {
        saveDown_[static_cast<std::size_t>(k)] = Get<QPushButton>("CommandSaveDown", k);
    }
    bar_ = Get<QProgressBar>("ProgressBar1");
}

PanelWindow::~PanelWindow() {
    Timer1.setEnabled(false);
    if (!closed_) {
        // Destroyed without closing (the program ends): the port is let go all the same.
        closed_ = true;
        if (TxComm* engine = LoadedTxComm()) {
            engine->StopComm();
        }
        UnloadTxComm();
    }
}

bool PanelWindow::filling() const {
    const int rangeSize = RangeSize(DRegStart, DRegEnd) + RangeSize(MRegStart, MRegEnd);
    return ReadCycles < kReadyCycles || RangeAnswered < rangeSize;
}

bool PanelWindow::RequestPending() {
    return CommStep != kStepIdle;
}

bool PanelWindow::TakesCommChange() const {
    const int row = SelRow();
    const ModelInfo* model =
        row >= 0 ? ModelNamed(ModuleName[static_cast<std::size_t>(row)]) : nullptr;
    return model != nullptr && model->takesCommChange;
}

void PanelWindow::LeaveHandler() {
    if (depth_ == 0 && closed_ && !destroyPosted_) {
        // No handler of this window is on the stack any more: nothing can return into it.
        destroyPosted_ = true;
        deleteLater();
    }
}

bool PanelWindow::Form_Load() {
    if (closed_) {
        return false;
    }
    const Busy busy(*this);
    LoadOwn();
    if (!closed_) {
        EngineStart();
    }
    return !closed_;
}

void PanelWindow::EngineStart() {
    const int row = SelRow();
    // A request another window left posted belongs to another module: never carried out.
    CommStep = kStepIdle;
    SetCommReq = false;
    DownFromCopy = false;
    WriteAck = false;
    ReadCycles = 0;
    TxComm& engine = TxCommWindow();
    QString comName = ComName;
    QString settings;
    QString address;
    if (row >= 0) {
        settings = QString::number(ModuleBaud[static_cast<std::size_t>(row)]) + QLatin1Char(',') +
                   ModuleFormat[static_cast<std::size_t>(row)];
        address = ModuleAddr[static_cast<std::size_t>(row)];
    }
    QString commandTT = QStringLiteral("400");
    const bool ok = engine.StartComm(comName, settings, commandTT, address);
    if (closed_) {
        return;
    }
    if (!ok) {
        Unload();
        return;
    }
    Watchdog = 0;
    // The refresh only paces the screen; it may share a wake-up with the engine's request.
    Timer1.setLenient(true);
    Timer1.setInterval(kTickMs);
    Timer1.setEnabled(true);
    KwSetCHsel_Click(0);
}

void PanelWindow::Timer1_Timer() {
    if (closed_) {
        return;
    }
    const Busy busy(*this);
    if (Watchdog >= kWatchdogLimit) {
        Unload();
        return;
    }
    ++Watchdog;
    CheckATFinished();

    const bool fill = filling();
    if (fill) {
        FullRepaint();
    } else {
        RegToForm(*this, false);
    }
    for (QPushButton* b : saveDown_) {
        if (b != nullptr) {
            b->setEnabled(!fill);
        }
    }
    if (fill) {
        TickFilling();
    } else {
        TickReady();
    }

    const int row = SelRow();
    const QString model = row >= 0 ? ModuleName[static_cast<std::size_t>(row)] : QString();
    // Compared before it is built: the caption is the same on nearly every tick.
    const QString shown = windowTitle();
    const QLatin1StringView mark("  *");
    const bool titleShown = WriteAck ? shown.size() == model.size() + mark.size() &&
                                           shown.startsWith(model) && shown.endsWith(mark)
                                     : shown == model;
    if (!titleShown) {
        setWindowTitle(WriteAck ? model + mark : model);
    }

    QProgressBar* bar = bar_;
    bool downloadFailed = false;
    if (CommStep != kStepIdle) {
        if (bar != nullptr) {
            const int sum = bar->value() + DownCount;
            if (bar->maximum() > sum) {
                bar->setValue(sum);
                DownCount = 0;
            }
        }
    } else if (!isEnabled()) {
        setEnabled(true);
        if (auto* frame = Control("Frame10")) {
            frame->hide();
        }
        // Cleared before the box lets the loop run, so later ticks do not say it again.
        downloadFailed = DownloadFailed;
        DownloadFailed = false;
    }

    TickLast();
    if (downloadFailed) {
        // The screen stays as it is: what was typed is still there for another try.
        platform::ShowMessage(DownloadFailedText(), QStringLiteral("KTRF"), true);
    }
}

void PanelWindow::CheckATFinished() {
    for (int k = 0; k < atCount_; ++k) {
        const bool on = MReg[static_cast<std::size_t>(kFirstATCoil + k)];
        if (ATState[static_cast<std::size_t>(k)] && !on) {
            ReadCycles = 0;
        }
        ATState[static_cast<std::size_t>(k)] = on;
    }
}

void PanelWindow::FullRepaint() {
    RegToForm(*this, true);
    ShowInTypesOrStandAside();
    AfterFullRepaint();
}

void PanelWindow::ShowInTypesOrStandAside() {
    // An input-type list shows its register's code or nothing, never the entry it showed
    // before (picked while the image still held zero, or the previous module's code). One that
    // cannot show the code stands aside: disabled, it is not asked for a selection, and its
    // register goes back with the value read. A later repaint with a code it has brings it
    // back.
    const int row = SelRow();
    const QString model = row >= 0 ? ModuleName[static_cast<std::size_t>(row)] : QString();
    const auto& controls = Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const BoundControl& c = controls[i];
        auto* list = qobject_cast<QComboBox*>(c.widget);
        if (c.family != Family::ComboxDInType || list == nullptr || !c.tag.wellFormed) {
            continue;
        }
        const std::int16_t code = DReg[static_cast<std::size_t>(c.tag.address)];
        list->setCurrentIndex(-1);
        ShowInType(list, model, code);
        const auto unshown = unshownInType_.find(i);
        if (list->currentIndex() >= 0) {
            if (unshown != unshownInType_.end()) {
                list->setEnabled(true);
                unshownInType_.erase(unshown);
            }
        } else {
            unshownInType_[i] = code;
            list->setEnabled(false);
        }
    }
}

void PanelWindow::KeepUnshownInTypes() {
    const auto& controls = Controls();
    for (const auto& [i, code] : unshownInType_) {
        DReg[static_cast<std::size_t>(controls[i].tag.address)] = code;
    }
}

void PanelWindow::CommandAT_Click(int Index) {
    if (closed_ || Index < 0 || Index >= atCount_ || RequestPending()) {
        return;
    }
    const int coil = kFirstATCoil + Index;
    CoilValue = !MReg[static_cast<std::size_t>(coil)];
    CoilAddr = static_cast<std::int16_t>(coil);
    CommStep = static_cast<std::uint8_t>(kStepFirstATCoil + Index);
}

void PanelWindow::CommandExit_Click() {
    if (closed_) {
        return;
    }
    Unload();
}

void PanelWindow::closeEvent(QCloseEvent* event) {
    // A disabled window (a download under way) takes no close request, as it takes no click.
    if (!closed_ && !isEnabled()) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void PanelWindow::Unload() {
    if (closed_) {
        return;
    }
    closed_ = true;
    const Busy busy(*this);
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    hide();
    Form_QueryUnload();
}

void PanelWindow::Form_QueryUnload() {
    if (TxComm* engine = LoadedTxComm()) {
        engine->StopComm();
    }
    UnloadTxComm();
    platform::DoEvents();
    if (FormFind* search = FormFind::Loaded()) {
        ShowInFront(search);
    }
    platform::DoEvents();
}

void PanelWindow::CommandSaveDown_Click(int Index) {
    if (closed_) {
        return;
    }
    const Busy busy(*this);
    switch (Index) {
    case 0:
        Save();
        break;
    case 1:
        Download();
        break;
    case 2:
        Open();
        break;
    default:
        break;
    }
}

bool PanelWindow::CheckAndCollect() {
    if (!CheckPanelInput(*this) || closed_ || RequestPending()) {
        return false;
    }
    const auto* baud = Get<QComboBox>("ComboxD", kBaudList);
    if (LeadingNumber(baud != nullptr ? baud->currentText() : QString()) < kLowestBaud) {
        platform::ShowMessage(LowBaudText(), QStringLiteral("KTRF"), true);
        return false;
    }
    FormToReg(*this);
    KeepUnshownInTypes();
    CollectPending();
    return true;
}

void PanelWindow::Save() {
    if (!CheckAndCollect()) {
        return;
    }
    // The file holds what the panel held at the click: replies that come while the dialog is
    // open only refresh the images for the poll.
    const RangeCopy collected = RangeCopy::Take();
    bool ok = false;
    {
        DialogWithClose dialog([&collected] { collected.PutInto(DReg, MReg); });
        ok = SaveParamFile();
    }
    if (!ok) {
        platform::ShowMessage(SaveFailedText(), QStringLiteral("KTRF"), true);
    }
}

void PanelWindow::Download() {
    if (!CheckAndCollect()) {
        return;
    }
    const int row = SelRow();
    const auto* stationBox = Get<QLineEdit>("TextDReg", kStationBox);
    const auto* baudList = Get<QComboBox>("ComboxD", kBaudList);
    const auto* formatList = Get<QComboBox>("ComboxD", kFormatList);
    const auto* delayBox = Get<QLineEdit>("TextDReg", kRespDelayBox);
    if (row < 0 || stationBox == nullptr || baudList == nullptr || formatList == nullptr) {
        return;
    }
    const auto r = static_cast<std::size_t>(row);
    const bool change = stationBox->text() != ModuleAddr[r] ||
                        LeadingNumber(baudList->currentText()) != ModuleBaud[r] ||
                        formatList->currentText() != ModuleFormat[r];
    if (change && !TakesCommChange()) {
        // Nothing is sent: the module keeps answering at the settings the row holds.
        platform::ShowMessage(kRefusedChange, QStringLiteral("KTRF"), false);
        return;
    }
    if (change) {
        CommChangeOldAddr = ModuleAddr[r];
        CommChangeOldBaud = ModuleBaud[r];
        CommChangeOldFormat = ModuleFormat[r];
        // The station as the register holds it, so the engine restarts at exactly the
        // number the module is told ("5.4" or "+5" typed would not do as a station text).
        const BoundControl* bound = Bound("TextDReg", kStationBox);
        const int stationReg = bound != nullptr && bound->tag.wellFormed ? bound->tag.address : -1;
        ModuleAddr[r] = stationReg >= 0 && stationReg < kImageSize
                            ? QString::number(DReg[static_cast<std::size_t>(stationReg)])
                            : stationBox->text();
        ModuleBaud[r] = baudList->currentIndex();
        ModuleFormat[r] = QString::number(formatList->currentIndex());
        const auto delay = delayBox != nullptr ? ParsePanelNumber(QStringView(delayBox->text()))
                                               : std::optional<double>();
        RespDelay = delay ? RoundToInt16(*delay).value_or(0) : 0;
        SetCommReq = true;
    } else {
        SetCommReq = false;
    }

    const RangeCopy collected = RangeCopy::Take();
    collected.PutInto(DownDReg, DownMReg);
    DownFromCopy = true;

    if (auto* bar = Get<QProgressBar>("ProgressBar1")) {
        bar->setMaximum((DRegEnd - DRegStart) + (MRegEnd - MRegStart) + 2);
        bar->setValue(0);
    }
    DownCount = 0;
    DownloadFailed = false;
    if (auto* frame = Control("Frame10")) {
        frame->show();
    }
    setEnabled(false);
    CommStep = kStepDownload;
}

void PanelWindow::Open() {
    if (RequestPending()) {
        return;
    }
    bool chosen = false;
    bool ok = false;
    {
        DialogWithClose dialog(nullptr);
        ok = LoadParamFile();
        chosen = dialog.chosen;
    }
    if (closed_) {
        return;
    }
    if (!ok) {
        platform::ShowMessage(OpenFailedText(), QStringLiteral("KTRF"), true);
        return;
    }
    FullRepaint();
    if (chosen) {
        AfterOpen();
    }
}

} // namespace ktrf

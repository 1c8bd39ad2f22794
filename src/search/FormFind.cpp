#include "search/FormFind.h"

#include "common/ModelTable.h"
#include "common/SharedState.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "search/FindTxComm.h"
#include "search/FormErr.h"
#include "search/SearchFiles.h"
#include "search/SerialPortSettings.h"
#include "search/StartupFlow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <bit>

namespace ktrf {

namespace {

FormFind* g_loaded = nullptr;

constexpr int kCountdownMs = 100;
constexpr std::int16_t kPanelOpened = 255;

// The result lines and their header are plain text in columns, so both use a fixed-pitch
// font; the header's wider letter spacing stretches its titles over the columns of the lines
// below, which carry more blanks between their fields than the titles do.
QFont ListFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(9);
    if (QFontInfo(font).fixedPitch()) {
        return font;
    }
    // Some systems resolve "monospace" to a font Qt does not take as fixed-pitch (a variable
    // font whose table does not say so); the columns would then drift, so take the first
    // family that is.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families) {
        if (QFontDatabase::isFixedPitch(family) && QFontDatabase::isSmoothlyScalable(family)) {
            font.setFamily(family);
            if (QFontInfo(font).fixedPitch()) {
                return font;
            }
        }
    }
    return font;
}

QFont HeaderFont() {
    QFont font = ListFont();
    font.setLetterSpacing(QFont::PercentageSpacing, 116);
    return font;
}

// Stations of the partial range: the marked bits of words 0 to 7.
int MarkedStations() {
    int n = 0;
    for (int w = 0; w < 8; ++w) {
        n += std::popcount(static_cast<std::uint32_t>(LocalEnable[static_cast<std::size_t>(w)]));
    }
    return n;
}

} // namespace

const QString FormFind::kColumnHeader =
    QStringLiteral("ModuleName  |   Ver   |  Address  |  Baudrate  |  Format  |  Description") +
    QString(17, u' ');

FormFind::FormFind() : QWidget(nullptr), Timer1([this] { Timer1_Timer(); }) {
    g_loaded = this;
    setObjectName(QStringLiteral("FormFind"));
    setFixedSize(872, 486);

    Label2 = new QLabel(kColumnHeader, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(HeaderFont());
    Label2->setTextFormat(Qt::PlainText);
    // Over the first character of the lines, inside the list's frame and margin.
    Label2->setGeometry(20, 12, 836, 20);

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setFont(ListFont());
    List1->setSortingEnabled(false);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setGeometry(16, 34, 840, 340);
    List1->viewport()->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("双击列表查看详细信息"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 380, 560, 20);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 404, 840, 18);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    CommandFind = new QPushButton(QStringLiteral("搜  索"), this);
    CommandFind->setObjectName(QStringLiteral("CommandFind"));
    CommandFind->setGeometry(16, 436, 140, 32);
    connect(CommandFind, &QPushButton::clicked, this, [this] { CommandFind_Click(); });

    // In the same place as CommandFind: one of the two is shown at a time.
    CommandStopFind = new QPushButton(QStringLiteral("停止搜索"), this);
    CommandStopFind->setObjectName(QStringLiteral("CommandStopFind"));
    CommandStopFind->setGeometry(CommandFind->geometry());
    CommandStopFind->hide();
    connect(CommandStopFind, &QPushButton::clicked, this, [this] { CommandStopFind_Click(); });

    CommandCommFig = new QPushButton(QStringLiteral("搜索配置"), this);
    CommandCommFig->setObjectName(QStringLiteral("CommandCommFig"));
    CommandCommFig->setGeometry(168, 436, 140, 32);
    connect(CommandCommFig, &QPushButton::clicked, this, [this] { CommandCommFig_Click(); });

    CommandSetAll = new QPushButton(QStringLiteral("一键设置"), this);
    CommandSetAll->setObjectName(QStringLiteral("CommandSetAll"));
    CommandSetAll->setGeometry(320, 436, 140, 32);
    connect(CommandSetAll, &QPushButton::clicked, this, [this] { CommandSetAll_Click(); });

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(472, 442, 48, 20);

    Label4 = new QLabel(QStringLiteral("KTRF \u00B7 temperature control on the bus"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setFont(ArialFont(10));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setGeometry(556, 442, 300, 20);

    Form_Load();
}

FormFind::~FormFind() {
    Timer1.setEnabled(false);
    engine_.reset();
    unloaded_.clear();
    if (g_loaded == this) {
        g_loaded = nullptr;
    }
}

FormFind* FormFind::Loaded() {
    return g_loaded;
}

void FormFind::Form_Load() {
    if (Language == 1) {
        setWindowTitle(QStringLiteral(" KTRF         ") + ComName);
        Label1->setText(QStringLiteral("Double click the list to view detailed data"));
        CommandFind->setText(QStringLiteral("Search"));
        CommandStopFind->setText(QStringLiteral("Stop Search"));
        CommandCommFig->setText(QStringLiteral("Search Settings"));
        CommandSetAll->setText(QStringLiteral("One click settings"));
    } else {
        setWindowTitle(QStringLiteral(" KTRF"));
    }
    LoadSysInf();
    Timer1.setInterval(kCountdownMs);
    Timer1.setEnabled(true);
}

void FormFind::ShowIdleButtons() {
    CommandFind->show();
    CommandStopFind->hide();
    CommandSetAll->setEnabled(true);
    CommandCommFig->setEnabled(true);
}

void FormFind::CommandFind_Click() {
    if (BaudMask == 0 || FormatMask == 0) {
        FormErr::Show();
        return;
    }

    // The previous search's engine may still hold the port (a Stop takes effect at its next
    // tick): it ends first, so that two engines never hold the port.
    if (engine_ && engine_->Loaded()) {
        engine_->EndSearch();
        if (engine_ && engine_->Loaded()) {
            return; // another Search, clicked while the old one was ending, has started
        }
    }
    if (engine_) {
        // Still inside its own end: it finishes without touching this window.
        engine_->Supersede();
        unloaded_.push_back(std::move(engine_));
    }
    ReapEngines();

    // The countdown must not open a panel for a row that this search is about to clear.
    LoadWait = 0;

    const int stations = SearchRange == 0 ? 255 : MarkedStations();
    const int rates = std::popcount(static_cast<std::uint16_t>(BaudMask & 0x3F));
    const int formats = std::popcount(static_cast<std::uint16_t>(FormatMask & 0x0F));
    // A range without a marked station still runs through its line settings; the bar needs
    // a maximum above 0.
    ProgressBar1->setMaximum(std::max(1, stations * rates * formats));
    ProgressBar1->setValue(0);
    ProgressBar1->show();

    SearchStop = false;
    engine_ = std::make_unique<FindTxComm>(*this);
    platform::DoEvents();

    List1->clear();
    for (auto& name : ModuleName) {
        name.clear();
    }

    CommandFind->hide();
    CommandStopFind->show();
    CommandSetAll->setEnabled(false);
    CommandCommFig->setEnabled(false);
}

void FormFind::CommandStopFind_Click() {
    ShowIdleButtons();
    SearchStop = true;
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    LoadWait = 0;
}

void FormFind::CommandCommFig_Click() {
    setEnabled(false);
    SerialPortSettings::Show(this);
}

void FormFind::CommandSetAll_Click() {
    if (!ShowSetInitModule) {
        return;
    }
    // A search stopped just now still holds the port until its next tick: it lets go first.
    if (engine_ && engine_->Loaded()) {
        engine_->EndSearch();
        if (engine_ && engine_->Loaded()) {
            return; // a Search, clicked while the old one was ending, holds the port now
        }
    }
    // The setup takes the port: a panel must not count down to open on it.
    LoadWait = 0;
    setEnabled(false);
    ShowSetInitModule(this);
    platform::DoEvents();
}

void FormFind::List1_DblClick() {
    CommandStopFind_Click();
    platform::DoEvents();
    const int row = List1->currentRow();
    if (row >= 0 && row < kModuleRows && !ModuleName[static_cast<std::size_t>(row)].isEmpty()) {
        SelModule = static_cast<std::int16_t>(row);
        LoadWait = 1;
        Timer1.wake();
    }
}

void FormFind::Timer1_Timer() {
    ReapEngines();
    // With no countdown running and no engine left to reap every tick would do nothing: the
    // timer sleeps until a double-click or an ending search needs it again.
    if (LoadWait != 1 && LoadWait != 2 && LoadWait != 3 && unloaded_.empty()) {
        Timer1.rest();
        return;
    }
    if (LoadWait == 1 || LoadWait == 2) {
        ++LoadWait;
        return;
    }
    if (LoadWait != 3) {
        return;
    }
    const QString model = SelModule >= 0 && SelModule < kModuleRows
                              ? ModuleName[static_cast<std::size_t>(SelModule)]
                              : QString();
    // A search started since the double-click has cleared the row.
    if (model.isEmpty() || !SetRegRange(model)) {
        LoadWait = 0;
        return;
    }
    InitMonitorFlags();
    const QPointer<QWidget> panel = OpenPanel ? OpenPanel(SelModule) : nullptr;
    platform::DoEvents();
    if (panel && panel->isVisible()) {
        panel->setWindowTitle(model);
        hide();
    }
    // Also over a double-click taken while the panel started: it must not count down to a
    // second panel on the port this one now holds.
    LoadWait = kPanelOpened;
}

void FormFind::EngineUnloaded(FindTxComm* engine) {
    if (engine_.get() == engine) {
        unloaded_.push_back(std::move(engine_));
        Timer1.wake();
    }
}

void FormFind::ReapEngines() {
    std::erase_if(unloaded_, [](const std::unique_ptr<FindTxComm>& e) { return !e->Busy(); });
}

void FormFind::closeEvent(QCloseEvent* event) {
    // While the search settings or the one-click setup are open the window takes no input.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    Timer1.setInterval(0);
    Timer1.setEnabled(false);
    event->accept();
    platform::services().programEnd->endProgram();
}

bool FormFind::eventFilter(QObject* watched, QEvent* event) {
    if (watched == List1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Only a left double-click on a selected line: below the lines Qt clears the
        // selection yet keeps the current row, which is not the line clicked.
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const QListWidgetItem* item = List1->itemAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && item != nullptr && item->isSelected()) {
            List1_DblClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ktrf

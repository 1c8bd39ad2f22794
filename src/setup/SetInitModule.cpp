/*
 * Runs the one-click setup window: a 400 ms timer steps InitStep through building the frame,
 * sending it, waiting one tick for an answer and reopening the port at the next line setting,
 * while the port's receive handler marks an answer. Every handler that can let the message loop
 * run holds a Scope and rechecks unloaded_ afterwards, because a close can arrive inside it.
 * Closing sets unloaded_ and releases the port at once. The last Scope to leave a closed window
 * schedules deleteLater, so the object outlives any handler still on the stack.
 */
#include "setup/SetInitModule.h"

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "common/StringHelpers.h"
#include "engine/RtuFrames.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "search/LoadedWindow.h"
#include "setup/InitFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ktrf {

namespace {

// At most one window is loaded: Show reuses it, and Form_QueryUnload forgets it so that the next
// Show builds a new one.
LoadedWindow<SetInitModule> g_loaded;

constexpr int kTickMs = 400;
// An answer longer than this is noise, not a module's acknowledgement.
constexpr int kMaxBlock = 512;
// So "19200", at list index 2, is BaudCode 4, the same as kFirstInitBaud.
constexpr int kBaudListOffset = 2; // "4800" is BaudCode 2
const QString kTitle = QString::fromLatin1(platform::kDefaultTitle);

struct Caption {
    const char16_t* chinese;
    const char16_t* english;
};

QString Pick(const Caption& c) {
    return QString::fromUtf16(Language == 1 ? c.english : c.chinese);
}

} // namespace

const QString SetInitModule::kStationError = QStringLiteral("Station number error ");
const QString SetInitModule::kComError = QStringLiteral("com error");
const QString SetInitModule::kSucceeded = QStringLiteral("OK , Setting successful");
const QString SetInitModule::kFailed = QStringLiteral("ERROR , Setting failed");

SetInitModule::Scope::~Scope() {
    // Only the outermost handler of a closed window deletes it, and deleteScheduled_ keeps that to
    // a single deleteLater even if depth_ returns to zero again later.
    if (--w_.depth_ == 0 && w_.unloaded_ && !w_.deleteScheduled_) {
        w_.deleteScheduled_ = true;
        w_.deleteLater();
    }
}

SetInitModule::SetInitModule(QWidget* opener)
    : ChainedWindow(opener), Timer1([this] { Timer1_Timer(); }), link_(MSCommZ) {
    // Destroyed by its own rule (see Scope), not as soon as it is closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("SetInitModule"));
    MSCommZ.onComm = [this] { MSCommZ_OnComm(); };

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Text1 = new QLineEdit(QStringLiteral("1"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Label4 = new QLabel(QStringLiteral("(1~247)"), this);
    Label4->setObjectName(QStringLiteral("Label4"));

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ComboxD[0] = new QComboBox(this);
    ComboxD[0]->setObjectName(QStringLiteral("ComboxD_0"));
    // The list order matches BaudCodes 2..7, which Timer1_Timer relies on through kBaudListOffset.
    ComboxD[0]->addItems({QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                          QStringLiteral("38400"), QStringLiteral("57600"),
                          QStringLiteral("115200")});

    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    ComboxD[1] = new QComboBox(this);
    ComboxD[1]->setObjectName(QStringLiteral("ComboxD_1"));
    // Item index equals FormatCode 0..3, so the chosen index goes into the frame unchanged.
    for (int code = 0; code < 4; ++code) {
        ComboxD[1]->addItem(FormatOfCode(code));
    }

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, kInitSettingCount);
    // The window keeps its size when the bar comes and goes.
    QSizePolicy barPolicy = ProgressBar1->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(barPolicy);
    ProgressBar1->hide();

    CommandOK = new QPushButton(this);
    CommandOK->setObjectName(QStringLiteral("CommandOK"));
    CommandCanle = new QPushButton(this);
    CommandCanle->setObjectName(QStringLiteral("CommandCanle"));

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(10);
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1);
    fields->addWidget(Label4, 0, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(ComboxD[0], 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(ComboxD[1], 2, 1);
    fields->setColumnMinimumWidth(1, 120);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CommandOK);
    buttons->addSpacing(12);
    buttons->addWidget(CommandCanle);
    buttons->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(12);
    column->addLayout(fields);
    column->addWidget(ProgressBar1);
    column->addLayout(buttons);

    connect(CommandOK, &QPushButton::clicked, this, [this] { CommandOK_Click(); });
    connect(CommandCanle, &QPushButton::clicked, this, [this] { CommandCanle_Click(); });

    Form_Load();
    Timer1.setInterval(kTickMs);
    // The station is what the user came to type.
    Text1->selectAll();
    Text1->setFocus();
    CommandOK->setMinimumWidth(std::max(110, CommandOK->sizeHint().width()));
    CommandCanle->setMinimumWidth(CommandOK->minimumWidth());
    setFixedSize(sizeHint());
}

SetInitModule::~SetInitModule() {
    // The port callback is detached first so that no late receive event reaches a half-destroyed
    // window. The port is stopped here only if Form_QueryUnload has not already stopped it.
    g_loaded.forget(this);
    MSCommZ.onComm = nullptr;
    Timer1.setEnabled(false);
    if (!unloaded_) {
        unloaded_ = true;
        link_.StopComm();
    }
}

SetInitModule* SetInitModule::Show(QWidget* opener) {
    SetInitModule* window = g_loaded.getOrLoad([opener] { return new SetInitModule(opener); });
    window->showAboveOpener();
    return window;
}

SetInitModule* SetInitModule::Loaded() {
    return g_loaded.get();
}

void SetInitModule::Form_Load() {
    setWindowTitle(Pick({u"一键设置", u"One click settings"}));
    Label1->setText(Pick({u"模块地址", u"Station number"}));
    Label2->setText(Pick({u"波特率", u"Baud rate"}));
    Label3->setText(Pick({u"数据格式", u"Data format"}));
    CommandOK->setText(Pick({u"一键设置", u"One click settings"}));
    CommandCanle->setText(Pick({u"取 消", u"Cancel"}));
    ComboxD[0]->setCurrentIndex(ComboxD[0]->findText(QStringLiteral("19200")));
    ComboxD[1]->setCurrentIndex(0);
}

bool SetInitModule::StartComm(QString& comName, QString& comSettings, QString& commandTT,
                              QString& deviceAddress) {
    if (unloaded_) {
        return false;
    }
    // Opening the port may let the message loop run, so the Scope keeps this object alive across
    // it.
    const Scope scope(*this);
    const bool ok = link_.StartCommUnchecked(comName, comSettings, commandTT, deviceAddress);
    if (unloaded_) {
        // Closed while the port was being opened: the port this start opened goes too, and a
        // failure is not worth a message for a window that is gone.
        link_.StopComm();
        return false;
    }
    if (!ok) {
        platform::ShowMessage(kComError, kTitle, true);
    }
    return ok;
}

void SetInitModule::StopComm() {
    link_.StopComm();
}

void SetInitModule::CommandOK_Click() {
    // A second click while the port is being opened, or during a run, starts nothing.
    if (unloaded_ || InitStep != 0 || depth_ > 0) {
        return;
    }
    const Scope scope(*this);
    const QString text = Text1->text();
    // Text that is not all digits, including empty text, counts as 0. DigitsValue caps at
    // 1,000,000, so a long run of digits is rejected rather than wrapped: "0", "248" and "12a" all
    // fail.
    const std::int64_t station = IsDigits(text) ? DigitsValue(text, 1'000'000) : 0;
    if (station < 1 || station > 247) {
        platform::ShowMessage(kStationError, kTitle, true);
        return;
    }
    QString comName = ComName;
    // The port first opens at 19200,n,8,1, the setting that InitBaud 4 and InitFormat 0 name, so
    // the first try needs no reopen.
    QString settings = QStringLiteral("19200,n,8,1");
    QString commandTT = QStringLiteral("300");
    QString address = QStringLiteral("1");
    const bool started = StartComm(comName, settings, commandTT, address);
    if (unloaded_) {
        return;
    }
    if (!started) {
        platform::ShowMessage(kStationError, kTitle, true);
        return;
    }
    platform::DoEvents();
    if (unloaded_) {
        return;
    }
    // The station is copied now because Text1 is disabled below; the first tick builds the frame
    // from station_.
    station_ = static_cast<int>(station);
    InitBaud = kFirstInitBaud;
    InitFormat = 0;
    ProgressBar1->setMaximum(kInitSettingCount);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    CommandOK->setEnabled(false);
    Text1->setEnabled(false);
    ComboxD[0]->setEnabled(false);
    ComboxD[1]->setEnabled(false);
    InitStep = 1;
    Timer1.setInterval(kTickMs);
    Timer1.setEnabled(true);
}

void SetInitModule::CommandCanle_Click() {
    close();
}

void SetInitModule::Timer1_Timer() {
    if (unloaded_) {
        return;
    }
    const Scope scope(*this);
    switch (InitStep) {
    case 1:
        // The frame carries the new settings from the disabled lists. It is built once and resent
        // unchanged at every line setting, since step 3 returns to step 2, not to step 1.
        TxBuf = InitRequest(station_, ComboxD[0]->currentIndex() + kBaudListOffset,
                            ComboxD[1]->currentIndex());
        InitStep = 2;
        return;
    case 2:
        // The receive threshold is set to the frame length, 9 bytes, before each send.
        MSCommZ.setRThreshold(kInitRequestLength);
        link_.SendRequest(TxBuf);
        AdvanceProgress();
        // MSCommZ_OnComm moves 254 to 253 if an intact block arrives before the next tick;
        // otherwise that tick still finds 254.
        InitStep = 254;
        return;
    case 254:
        // The answer window has passed without an intact answer.
        StopComm();
        platform::DoEvents();
        if (unloaded_) {
            return;
        }
        InitStep = 3;
        return;
    case 3: {
        // All four formats are tried at each baud before moving on: InitBaud 4 with InitFormat 3
        // becomes InitBaud 3 with InitFormat 0. After InitBaud 0 with format 3, NextInitBaud gives
        // -1 and the run fails.
        if (InitFormat < 3) {
            ++InitFormat;
        } else {
            InitFormat = 0;
            InitBaud = NextInitBaud(InitBaud);
            if (InitBaud < 0) {
                EndRun(kFailed);
                return;
            }
        }
        QString comName = ComName;
        // For example, InitBaud 3 with InitFormat 2 opens the port as "9600,o,8,1".
        QString settings =
            QString::number(BaudRateOfCode(InitBaud)) + u',' + FormatOfCode(InitFormat);
        QString commandTT = QStringLiteral("300");
        QString address = QStringLiteral("1");
        const bool started = StartComm(comName, settings, commandTT, address);
        if (unloaded_) {
            return;
        }
        if (!started) {
            EndRun(kFailed);
            return;
        }
        platform::DoEvents();
        if (unloaded_) {
            return;
        }
        // Each line setting takes three ticks (send, wait, reopen), about 1.2 s.
        InitStep = 2;
        AdvanceProgress();
        return;
    }
    case 253:
        EndRun(kSucceeded);
        return;
    default:
        return;
    }
}

void SetInitModule::EndRun(const QString& message) {
    // InitStep goes to 0 first, so ticks or answers that arrive during DoEvents or the message box
    // below do nothing.
    InitStep = 0;
    StopComm();
    platform::DoEvents();
    if (unloaded_) {
        return;
    }
    platform::ShowMessage(message, QString(), false);
    if (unloaded_) {
        return;
    }
    ProgressBar1->hide();
    CommandOK->setEnabled(true);
    Text1->setEnabled(true);
    ComboxD[0]->setEnabled(true);
    ComboxD[1]->setEnabled(true);
    Timer1.setInterval(kTickMs);
    // The timer stops last; if the window closed meanwhile, Form_QueryUnload has already stopped
    // it.
    Timer1.setEnabled(false);
}

void SetInitModule::AdvanceProgress() {
    // The bar stops one short of its maximum: with a maximum of 32 the value never passes 31. A
    // hidden bar is left alone.
    if (!ProgressBar1->isHidden() && ProgressBar1->value() + 1 < ProgressBar1->maximum()) {
        ProgressBar1->setValue(ProgressBar1->value() + 1);
    }
}

void SetInitModule::MSCommZ_OnComm() {
    if (unloaded_) {
        return;
    }
    const Scope scope(*this);
    const int event = MSCommZ.commEvent();
    const QByteArray block = link_.TakeBlock();
    if (event != platform::SerialControl::comEvReceive || CommState != 4) {
        return;
    }
    // CommState drops to 0, so a second receive event in the same window is ignored.
    CommState = 0;
    // Any intact block within the answer window is the module's acknowledgement: its station,
    // function and length are not looked at.
    const auto n = static_cast<std::int32_t>(block.size());
    const auto crc = CRC16(block, n);
    // A CRC run over a whole intact frame, its own CRC included, gives 0 in both bytes. A block of
    // 512 bytes or more is refused, and an answer that comes after step 254 has passed changes
    // nothing.
    if (n < kMaxBlock && crc[0] == 0 && crc[1] == 0 && InitStep == 254) {
        InitStep = 253;
    }
}

void SetInitModule::Form_QueryUnload() {
    // unloaded_ is set first, so every handler still on the stack bails out at its next check.
    unloaded_ = true;
    g_loaded.forget(this);
    Timer1.setEnabled(false);
    InitStep = 0;
    StopComm();
    platform::DoEvents();
    ChainedWindow::Form_QueryUnload();
}

void SetInitModule::closeEvent(QCloseEvent* event) {
    if (unloaded_) {
        // A second request while the first one is still letting the message loop run.
        event->accept();
        return;
    }
    // The Scope holds the window alive through the base close handling; if that leads to
    // Form_QueryUnload, the deleteLater comes from this Scope's end.
    const Scope scope(*this);
    ChainedWindow::closeEvent(event);
}

} // namespace ktrf

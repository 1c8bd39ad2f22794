/*
 * Lets the user choose a serial port before the search starts. One window at a time is kept in
 * g_loaded, and Show reuses it or builds it. The constructor sets Chinese captions, and Form_Load
 * swaps them for English when Language is 1 and then fills the list. OK stores the chosen entry in
 * ComName and passes control on through ShowSearchWindow; closing the window without that ends the
 * program.
 */
#include "search/SelCom.h"

#include "common/SharedState.h"
#include "platform/CaptionFrame.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "search/LoadedWindow.h"
#include "search/PortCombo.h"
#include "search/StartupFlow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktrf {

namespace {
// Holds the one loaded window. Both closeEvent and the destructor drop it, so Loaded() returns
// nullptr once the window is closing.
LoadedWindow<SelCom> g_loaded;
}

SelCom::SelCom() : QWidget(nullptr) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("选择串口"));

    Frame1 = new platform::CaptionFrame(QStringLiteral("串口号"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // A choice among the listed ports only: with no port listed there is nothing to confirm.
    // A long entry shows its "(COMn)" whole, as the monitor's port list does.
    Combo1 = new PortComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setMinimumContentsLength(26);
    // The box's width comes from 26 characters, not from the port names, so a rescan that lists
    // longer entries leaves the fixed window size as it is.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Command4 = new QPushButton(QStringLiteral("扫描可用串口"), Frame1);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command2 = new QPushButton(QStringLiteral("确定"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setDefault(true);
    Command2->setMinimumWidth(100);

    auto* row = new QHBoxLayout(Frame1);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(Combo1, 1);
    row->addWidget(Command4);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    column->addWidget(Frame1);
    column->addWidget(Command2, 0, Qt::AlignHCenter);

    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Form_Load();
    // The window is sized after Form_Load, so the captions of the chosen language decide its size.
    setFixedSize(sizeHint());
}

SelCom::~SelCom() {
    g_loaded.forget(this);
}

SelCom* SelCom::Show() {
    SelCom* window = g_loaded.getOrLoad([] { return new SelCom(); });
    ShowInFront(window);
    return window;
}

SelCom* SelCom::Loaded() {
    return g_loaded.get();
}

void SelCom::Form_Load() {
    if (Language == 1) {
        setWindowTitle(QStringLiteral("Serial port selection"));
        Frame1->setTitle(QStringLiteral("Serial port number"));
        Command4->setText(QStringLiteral("Scan"));
        Command2->setText(QStringLiteral("OK"));
    }
    ListComPorts(Combo1);
}

void SelCom::Command4_Click() {
    ListComPorts(Combo1);
}

void SelCom::Command2_Click() {
    if (handedOver_ || Combo1->currentText().isEmpty()) {
        return;
    }
    ComName = Combo1->currentText();
    // This is set before close() so that closeEvent sees the hand-over and does not end the
    // program. It also makes a second click do nothing.
    handedOver_ = true;
    if (ShowSearchWindow) {
        ShowSearchWindow();
    }
    // Deleted once control is back in the event loop, not under this handler.
    close();
}

void SelCom::closeEvent(QCloseEvent* event) {
    g_loaded.forget(this);
    event->accept();
    if (!handedOver_) {
        platform::services().programEnd->endProgram();
    }
}

} // namespace ktrf

/*
 * Confirms a deletion from the monitor window's lists and carries it out. DeleteMode, set before
 * the dialog is built, picks the question in Form_Load and the action in Command1_Click. After a
 * yes, SysInf.dat is saved through Form1, and any close enables Form1 again.
 */
#include "monitor/Form4.h"

#include "common/Twips.h"
#include "monitor/Form1.h"
#include "monitor/MonitorItems.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace ktrf {

namespace {

QString ChosenItem(const QListWidget* list) {
    const int row = ChosenRow(list);
    // With nothing chosen the name is empty, so the question names no item.
    return row >= 0 ? ItemShownText(list->item(row)->text()) : QString();
}

} // namespace

const QString Form4::kCaption = QStringLiteral("删除寄存器确认");

Form4::Form4(Form1& owner) : QWidget(nullptr, Qt::Dialog), owner_(owner) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(kCaption);
    setFixedSize(TwipsToPixels(4800), TwipsToPixels(1800));

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwipsRect(240, 240, 4320, 480));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setTextFormat(Qt::PlainText);

    Command1 = new QPushButton(QStringLiteral("是"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwipsRect(840, 1020, 1200, 420));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command2 = new QPushButton(QStringLiteral("否"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(TwipsRect(2760, 1020, 1200, 420));
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    // No is the default, so Enter alone never deletes.
    Command2->setDefault(true);

    Form_Load();
}

void Form4::Form_Load() {
    switch (DeleteMode) {
    case 0:
        Label1->setText(QStringLiteral("确定要删除对") + ChosenItem(owner_.List1) +
                        QStringLiteral("的监控?"));
        break;
    case 1:
        Label1->setText(QStringLiteral("确定要删除对") + ChosenItem(owner_.List2) +
                        QStringLiteral("的监控?"));
        break;
    case 2:
        Label1->setText(QStringLiteral("确定要删除对所有D寄存器的监控?"));
        break;
    case 3:
        Label1->setText(QStringLiteral("确定要删除对所有M寄存器的监控?"));
        break;
    // Any other DeleteMode leaves the question blank, and on yes it deletes nothing but still
    // saves SysInf.dat.
    default:
        break;
    }
}

void Form4::Command1_Click() {
    // done_ makes yes act once: a second click before the dialog closes would otherwise delete a
    // further item.
    if (done_) {
        return;
    }
    done_ = true;
    switch (DeleteMode) {
    case 0:
    case 1: {
        QListWidget* list = DeleteMode == 0 ? owner_.List1 : owner_.List2;
        const int row = ChosenRow(list);
        if (row >= 0) {
            // takeItem hands the item to the caller, so it is deleted here.
            delete list->takeItem(row);
        }
        // The list makes the neighbour current and chosen in the removed item's place; a
        // second Delete or F7 would then act on an item the user never picked.
        list->selectionModel()->clear();
        break;
    }
    case 2:
        owner_.List1->clear();
        break;
    case 3:
        owner_.List2->clear();
        break;
    default:
        break;
    }
    // Saved on every yes, even when no item was chosen.
    owner_.SysInf().Save();
    close();
}

void Form4::Command2_Click() {
    close();
}

void Form4::closeEvent(QCloseEvent* event) {
    owner_.setEnabled(true);
    event->accept();
}

} // namespace ktrf

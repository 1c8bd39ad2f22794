/*
 * Runs the add dialog of the monitor window. It checks a first number and a count, then appends
 * one item per number to List1 (letter D) or List2 (letter M), whichever Form1 picked through the
 * title. A refusal shows a message and leaves the dialog open; a full add closes it, and every
 * close enables Form1 again.
 */
#include "monitor/Form2.h"

#include "common/HandlerDepth.h"
#include "common/StringHelpers.h"
#include "common/Twips.h"
#include "monitor/Form1.h"
#include "monitor/MonitorItems.h"
#include "monitor/TextLines.h"
#include "platform/Services.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <cmath>
#include <optional>

namespace ktrf {

namespace {

const QString kErrorTitle = QStringLiteral("错误提示       ");

void Refuse(const QString& text) {
    platform::ShowMessage(text, kErrorTitle, true);
}

// A first number: a number in 0..65535 without a fraction.
std::optional<int> StartNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(TrimBlanks(text), &ok);
    // The C locale makes the decimal point a dot whatever the user's settings. The negated range
    // test also turns away NaN, and the floor test turns away a fraction, so "12.0" passes as 12
    // while "12.5" fails.
    if (!ok || !(v >= 0 && v <= 65535) || std::floor(v) != v) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

} // namespace

const QString Form2::kDesignCaption = QStringLiteral("添加监控寄存器");
const QString Form2::kCaptionD = QStringLiteral("添加监控D寄存器");
const QString Form2::kCaptionM = QStringLiteral("添加监控M寄存器");

Form2::Form2(Form1& owner) : QWidget(nullptr, Qt::Dialog), owner_(owner) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kDesignCaption);
    setFixedSize(TwipsToPixels(4320), TwipsToPixels(2100));

    const char* labels[2] = {"起始寄存器号码:", "寄存器个数:"};
    const char* texts[2] = {"0", "1"};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromUtf8(labels[i]), this);
        Label1[i]->setGeometry(TwipsRect(240, 300 + i * 540, 1800, 330));
        Label1[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Text1[i] = new QLineEdit(QString::fromLatin1(texts[i]), this);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        Text1[i]->setGeometry(TwipsRect(2160, 300 + i * 540, 1800, 330));
    }
    const char* buttons[2] = {"确 定", "取 消"};
    for (int i = 0; i < 2; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf8(buttons[i]), this);
        Command1[i]->setObjectName(QStringLiteral("Command1_%1").arg(i));
        Command1[i]->setGeometry(TwipsRect(720 + i * 1680, 1380, 1200, 420));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[0]->setDefault(true);
}

void Form2::Command1_Click(int Index) {
    if (depth_ > 0) {
        return; // its message is still open
    }
    // depth_ stays raised until this call returns, so a click that arrives while a Refuse message
    // is up returns at the check above.
    const HandlerDepth depth(depth_);
    if (Index == 0) {
        Add();
    } else {
        close();
    }
}

void Form2::Add() {
    const auto start = StartNumber(Text1[0]->text());
    if (!start) {
        Refuse(QStringLiteral("  起始寄存器号码设置非法,只允许0~65535！         "));
        return;
    }
    const auto count = ReadWholeNumber(Text1[1]->text().toLatin1(), 1, 65536);
    if (!count) {
        Refuse(QStringLiteral("  寄存器个数设置非法,只允许1~65536！         "));
        return;
    }
    // Every item must name a number up to 65535: start 65530 with count 10 would reach 65539, so
    // it is refused before anything is added.
    if (*start + *count - 1 > 65535) {
        Refuse(QStringLiteral("  寄存器监控范围超过65535！         "));
        return;
    }
    // Any other title, kDesignCaption included, adds coils to List2.
    const bool registers = windowTitle() == kCaptionD;
    QListWidget* list = registers ? owner_.List1 : owner_.List2;
    const QString letter = registers ? QStringLiteral("D") : QStringLiteral("M");
    // The list stops at kMaxListItems. With 65530 items already there and a count of 10, room is
    // 6, so six items are added, the refusal below shows, and the dialog stays open with those six
    // kept.
    const int room = kMaxListItems - list->count();
    const int n = static_cast<int>(std::min<std::int64_t>(*count, room));
    QStringList items;
    items.reserve(n);
    for (int k = 0; k < n; ++k) {
        items << letter + QString::number(*start + k);
    }
    list->addItems(items);
    if (n < *count) {
        Refuse(QStringLiteral("  添加失败！         "));
        return;
    }
    close();
}

void Form2::closeEvent(QCloseEvent* event) {
    // Form_QueryUnload: whichever way the dialog closes, the monitor window is usable again.
    owner_.setEnabled(true);
    event->accept();
}

} // namespace ktrf

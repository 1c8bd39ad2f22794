/*
 * Shows the search settings as check boxes and radio buttons and writes them back to the shared
 * settings. Form_Load sets every caption in the chosen language and copies BaudMask, FormatMask
 * and SearchRange into the controls. OK rebuilds those values from the controls, saves them with
 * SaveSysInf and closes the window. One window is kept in g_loaded, and the local range button
 * opens LocalStation with this window as its opener.
 */
#include "search/SerialPortSettings.h"

#include "common/SharedState.h"
#include "platform/CaptionFrame.h"
#include "search/LoadedWindow.h"
#include "search/LocalStation.h"
#include "search/SearchFiles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ktrf {

namespace {
LoadedWindow<SerialPortSettings> g_loaded;

struct Caption {
    const char16_t* chinese;
    const char16_t* english;
};

// Returns the Chinese text unless Language is 1. Both texts are UTF-16 string literals with static
// storage, so the pointers stay valid.
QString Pick(const Caption& c) {
    return QString::fromUtf16(Language == 1 ? c.english : c.chinese);
}

const std::array<Caption, 4> kFormatCaptions{{
    {u"n,8,1  8位数据位,1位停止位,无校验", u"n,8,1   8-bit data,1-bit stop,no check bit"},
    {u"n,8,2  8位数据位,2位停止位,无校验", u"n,8,2   8-bit data,2-bit stop,no check bit"},
    {u"o,8,1  8位数据位,1位停止位,奇校验", u"o,8,1   8-bit data,1-bit stop,odd parity check"},
    {u"e,8,1  8位数据位,1位停止位,偶校验", u"e,8,1   8-bit data,1-bit stop,even parity check"},
}};
// Index k is bit k of BaudMask and the caption of Check1[k].
const std::array<const char*, 6> kBaudCaptions{"115200", "57600", "38400", "19200", "9600", "4800"};
} // namespace

SerialPortSettings::SerialPortSettings(QWidget* opener) : ChainedWindow(opener) {
    Frame3 = new platform::CaptionFrame(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* baudGrid = new QGridLayout(Frame3);
    for (int k = 0; k < 6; ++k) {
        Check1[k] = new QCheckBox(QString::fromLatin1(kBaudCaptions[k]), Frame3);
        Check1[k]->setObjectName(QStringLiteral("Check1_%1").arg(k));
        // The boxes form two rows of three. For example, k = 4 goes to row 4 / 3 = 1, column 4 % 3
        // = 1.
        baudGrid->addWidget(Check1[k], k / 3, k % 3);
    }

    Frame8 = new platform::CaptionFrame(this);
    Frame8->setObjectName(QStringLiteral("Frame8"));
    auto* formatColumn = new QVBoxLayout(Frame8);
    for (int k = 0; k < 4; ++k) {
        Check2[k] = new QCheckBox(Frame8);
        Check2[k]->setObjectName(QStringLiteral("Check2_%1").arg(k));
        formatColumn->addWidget(Check2[k]);
    }

    Frame7 = new platform::CaptionFrame(this);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    auto* rangeRow = new QHBoxLayout(Frame7);
    for (int k = 0; k < 2; ++k) {
        // Both buttons share Frame7, so Qt's automatic exclusivity for radio buttons lets only one
        // of them be checked.
        OptionFW[k] = new QRadioButton(Frame7);
        OptionFW[k]->setObjectName(QStringLiteral("OptionFW_%1").arg(k));
        rangeRow->addWidget(OptionFW[k]);
    }
    rangeRow->addSpacing(12);
    CommandFW = new QPushButton(Frame7);
    CommandFW->setObjectName(QStringLiteral("CommandFW"));
    rangeRow->addWidget(CommandFW);
    rangeRow->addStretch(1);

    Command2 = new QPushButton(this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setMinimumWidth(100);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(Frame3);
    column->addWidget(Frame8);
    column->addWidget(Frame7);
    column->addWidget(Command2, 0, Qt::AlignHCenter);

    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(CommandFW, &QPushButton::clicked, this, [this] { CommandFW_Click(); });

    // Captions and checks are set before the size is fixed, so the chosen language's captions
    // decide the size.
    Form_Load();
    setFixedSize(sizeHint());
}

SerialPortSettings::~SerialPortSettings() {
    g_loaded.forget(this);
}

SerialPortSettings* SerialPortSettings::Show(QWidget* opener) {
    SerialPortSettings* window =
        g_loaded.getOrLoad([opener] { return new SerialPortSettings(opener); });
    window->showAboveOpener();
    return window;
}

SerialPortSettings* SerialPortSettings::Loaded() {
    return g_loaded.get();
}

void SerialPortSettings::Form_Load() {
    setWindowTitle(Pick({u"搜索设置", u"Search Settings"}));
    Frame3->setTitle(Pick({u"搜索波特率选择", u"Baud rate selection"}));
    Frame8->setTitle(Pick({u"搜索数据格式", u"Data format selection"}));
    Frame7->setTitle(Pick({u"模块搜索地址范围", u"Station number range"}));
    OptionFW[0]->setText(Pick({u"全部", u"All"}));
    OptionFW[1]->setText(Pick({u"部分", u"Local"}));
    CommandFW->setText(Pick({u"部分范围选择", u"Local selection"}));
    Command2->setText(Pick({u"确 定", u"OK"}));
    for (int k = 0; k < 4; ++k) {
        Check2[k]->setText(Pick(kFormatCaptions[k]));
    }

    for (int k = 0; k < 6; ++k) {
        Check1[k]->setChecked((BaudMask >> k) & 1);
    }
    for (int k = 0; k < 4; ++k) {
        Check2[k]->setChecked((FormatMask >> k) & 1);
    }
    // Any nonzero range, for example 5 read from SysInf.dat, shows as the partial choice.
    OptionFW[SearchRange == 0 ? 0 : 1]->setChecked(true);
}

void SerialPortSettings::Command2_Click() {
    int baud = 0;
    for (int k = 0; k < 6; ++k) {
        if (Check1[k]->isChecked()) {
            // For example, checking 115200 and 9600 sets bits 0 and 4, so BaudMask becomes 1 + 16
            // = 17. Bits above bit 5 of the old mask are not kept.
            baud |= 1 << k;
        }
    }
    int format = 0;
    for (int k = 0; k < 4; ++k) {
        if (Check2[k]->isChecked()) {
            format |= 1 << k;
        }
    }
    BaudMask = static_cast<std::int16_t>(baud);
    FormatMask = static_cast<std::int16_t>(format);
    // Only 0 or 1 is written back, whatever nonzero value was loaded.
    SearchRange = OptionFW[0]->isChecked() ? 0 : 1;
    SaveSysInf();
    close();
}

void SerialPortSettings::CommandFW_Click() {
    // This follows the same hand-over as this window's own opener: the window is disabled first,
    // then passed to LocalStation::Show as its opener.
    setEnabled(false);
    LocalStation::Show(this);
}

void SerialPortSettings::Form_QueryUnload() {
    // The window is dropped from g_loaded before the base class handles the unload, so Loaded() no
    // longer returns a window that is closing.
    g_loaded.forget(this);
    ChainedWindow::Form_QueryUnload();
}

} // namespace ktrf

/*
 * Builds and runs the main monitor window, a fixed-size form laid out in twips with serial
 * settings, two register lists, display-only groups and a chart panel that is hidden until asked
 * for and then covers everything below the banner. The constructor builds every group before
 * Form_Load, because chart setup and the port scan work on widgets those builders create. Start
 * and stop hand the port settings to the TxComm engine and swap which controls are enabled. F7 on
 * the M list writes a coil frame into the shared WriteBuf and raises WriteReq for the engine to
 * send. The counters startDepth_ and fileDepth_, held through HandlerDepth, turn away a repeated
 * click while a start or a file dialog is still running.
 */
#include "monitor/Form1.h"

#include "common/HandlerDepth.h"
#include "common/SharedState.h"
#include "common/StringHelpers.h"
#include "common/Twips.h"
#include "engine/PortList.h"
#include "engine/TxComm.h"
#include "monitor/ChartData.h"
#include "monitor/ChartPicture.h"
#include "monitor/DataLogFile.h"
#include "monitor/Form2.h"
#include "monitor/Form4.h"
#include "monitor/MonitorItems.h"
#include "monitor/MonitorListFile.h"
#include "platform/CaptionFrame.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "search/PortCombo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace ktrf {

namespace {

// Form and chart geometry in twips, which TwipsRect and TwipsToPixels turn into pixels; kChartLeft
// leaves room for the y-axis labels, which are kChartLeft - 90 = 690 twips wide and end 90 twips
// left of the chart.
constexpr int kFormWidth = 14700;
constexpr int kFormHeight = 9180;
constexpr int kBannerHeight = 900;
constexpr int kChartLeft = 780;
constexpr int kChartTop = 480;
constexpr int kMinuteLabelWidth = 600;
constexpr int kAxisLabelHeight = 240;

// Texts of the y-axis labels as designed: the value on the axis divided by 10 and by the
// scale; the load multiplies them by the scale.
constexpr std::array<double, 6> kAxisDesign{-30.0, 0.0, 30.0, 60.0, 90.0, 120.0};

// Swatches of the pen legend.
constexpr std::array<QRgb, 5> kLegend{0xFFFF0000, 0xFF00C000, 0xFFFF00FF, 0xFFC0C000, 0xFF0000FF};

// Title of every error box raised here; its trailing blanks are part of the text.
const QString kErrorTitle = QStringLiteral("错误提示       ");

// Decimal text of a number as the labels show it: up to 15 significant digits, no trailing
// zeros, a point as the separator.
QString NumberText(double v) {
    // -0.0 also compares equal to 0, so it comes out as "0" too.
    if (v == 0) {
        return QStringLiteral("0"); // no "-0"
    }
    // Fifteen significant digits drop binary noise: 0.1 * 3 gives "0.3" and not
    // "0.30000000000000004", and 60.0 gives "60".
    return QString::number(v, 'g', 15);
}

// Names the widget, places it in twips and hands back the same pointer with its own type, so a
// widget can be built, placed and stored in one expression.
template <typename W> W* Placed(W* w, const char* name, int left, int top, int width, int height) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(TwipsRect(left, top, width, height));
    return w;
}

// A caption label, 330 twips high and centred vertically at the left unless a height or an
// alignment is given; callers that need the label later keep the pointer returned.
QLabel* Caption(QWidget* parent, const QString& text, int left, int top, int width,
                int height = 330, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(TwipsRect(left, top, width, height));
    label->setAlignment(align);
    return label;
}

// Every combo made here shares left 1080 and width 1500, and starts with no item chosen (index
// -1), so its current text is empty until one is picked.
QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items, int top) {
    auto* combo = Placed(new QComboBox(parent), name, 1080, top, 1500, 330);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

// The band of a fifth of the chart's height, rounded half to even as the grid and the axis
// labels need it.
int Band(int height) {
    // For example a height of 3003 gives 600.6 and a band of 601; DrawGrid draws lines at 1 to 4
    // bands from the top, and ChartSetup centres the y labels at 0 to 5 bands above the chart
    // bottom.
    return static_cast<int>(std::nearbyint(height / 5.0));
}

// The title banner: a left-to-right blue gradient that covers the whole pixmap, the title on the
// left and the bus and function codes on the right.
QPixmap BannerPicture(int width, int height) {
    QPixmap pix(width, height);
    QPainter p(&pix);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(16, 52, 110));
    g.setColorAt(1, QColor(52, 120, 190));
    p.fillRect(pix.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(20, 0, width - 40, height), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KTRF  Modbus RTU 寄存器监控"));
    f.setPointSize(9);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(20, 0, width - 40, height), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("RS-485  ·  功能码 01 / 03 / 05"));
    return pix;
}

// A static bus drawing: three stations above the line at quarter widths and one below it in the
// middle.
QPixmap DecorativePicture(int width, int height) {
    QPixmap pix(width, height);
    pix.fill(QColor(236, 240, 245));
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 110, 140), 2));
    // A bus line with three stations on it.
    const int y = height / 2;
    p.drawLine(10, y, width - 10, y);
    for (int k = 0; k < 3; ++k) {
        const int x = width * (k + 1) / 4;
        p.drawLine(x, y, x, y - 22);
        p.setBrush(QColor(200, 215, 235));
        p.drawRoundedRect(QRect(x - 22, y - 52, 44, 30), 4, 4);
    }
    p.setBrush(QColor(255, 220, 120));
    p.drawRoundedRect(QRect(width / 2 - 26, y + 20, 52, 30), 4, 4);
    p.drawLine(width / 2, y, width / 2, y + 20);
    return pix;
}

// A grey 180-twip square with rounded corners; nothing here keeps the pointer or changes its
// colour.
QLabel* Indicator(QWidget* parent, int left, int top) {
    auto* l = new QLabel(parent);
    l->setGeometry(TwipsRect(left, top, 180, 180));
    l->setStyleSheet(QStringLiteral("background: #7a7a7a; border-radius: 6px;"));
    return l;
}

} // namespace

const QString Form1::kCaption = QStringLiteral("KTRF 寄存器监控 [测试版]");
const QString Form1::kListHeader = QStringLiteral("寄存器  |    值    |   注释");

// Widgets come first and Form_Load last: ChartSetup needs PictureZ, LabelY and Label4, and the
// port scan fills Combo1.
Form1::Form1() : QWidget(nullptr) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));

    auto* banner = Placed(new QLabel(this), "Image1", 0, 0, kFormWidth, kBannerHeight);
    banner->setPixmap(BannerPicture(banner->width(), banner->height()));

    BuildLinkGroups();
    BuildListGroups();
    BuildIdleGroups();
    BuildChartPanel();
    Form_Load();
}

Form1::~Form1() {
    // These are deleted only while still referenced; Command3_Click and Command4_Click refuse to
    // open a dialog while either one is, so they must read empty once a dialog is gone.
    delete form2_.data();
    delete form4_.data();
    // The engine window lives as long as this window.
    UnloadTxComm();
}

// Null when no add dialog is open.
Form2* Form1::AddDialog() const {
    return form2_.data();
}

// Null when no delete dialog is open.
Form4* Form1::DeleteDialog() const {
    return form4_.data();
}

// The left column: the serial settings, slave options, monitor contents, communication control and
// counters groups, top to bottom.
void Form1::BuildLinkGroups() {
    Frame1 = Placed(new platform::CaptionFrame(QStringLiteral("串口设置"), this), "Frame1", 120,
                    960, 3480, 2640);
    const char* captions[5] = {"串口号", "波特率", "数据位", "停止位", "校验"};
    for (int i = 0; i < 5; ++i) {
        // Captions sit at 330, 780, 1230, 1680 and 2130 twips, level with the five combos below.
        Caption(Frame1, QString::fromUtf8(captions[i]), 150, 330 + i * 450, 900);
    }
    // Port entries are long device names: the closed box keeps the COM number whole and names
    // the whole entry in its tip; the open list is as wide as they need.
    Combo1 = Placed(new PortComboBox(Frame1), "Combo1", 1080, 330, 1680, 330);
    // The tip follows the text, so the whole device name can be read when the closed box cuts it
    // short.
    connect(Combo1, &QComboBox::currentTextChanged, Combo1,
            [this](const QString& text) { Combo1->setToolTip(text); });
    Command6 =
        Placed(new QPushButton(QStringLiteral("扫描"), Frame1), "Command6", 2820, 315, 570, 360);
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    Combo2 = Choice(Frame1, "Combo2",
                    {QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                     QStringLiteral("19200"), QStringLiteral("9600"), QStringLiteral("4800"),
                     QStringLiteral("2400"), QStringLiteral("1200")},
                    780);
    // Editable, so a data-bit count outside the list can be typed; BuildCommSettings takes the
    // text as it stands.
    Combo3 = Choice(Frame1, "Combo3", {QStringLiteral("8"), QStringLiteral("7")}, 1230);
    Combo3->setEditable(true);
    Combo3->setCurrentIndex(0);
    Combo3->setEditText(QStringLiteral("8"));
    Combo4 = Choice(Frame1, "Combo4", {QStringLiteral("1"), QStringLiteral("2")}, 1680);
    Combo5 = Choice(Frame1, "Combo5",
                    {QStringLiteral("无"), QStringLiteral("奇"), QStringLiteral("偶")}, 2130);

    Frame7 = Placed(new platform::CaptionFrame(QStringLiteral("从机选项"), this), "Frame7", 120,
                    3660, 3480, 1200);
    Caption(Frame7, QStringLiteral("命令间隔(mS)"), 150, 330, 1260);
    Text2 = Placed(new QLineEdit(QStringLiteral("1"), Frame7), "Text2", 1440, 330, 1500, 330);
    Caption(Frame7, QStringLiteral("从机地址"), 150, 750, 1260);
    Text3 = Placed(new QLineEdit(QStringLiteral("0"), Frame7), "Text3", 1440, 750, 1500, 330);

    Frame8 = Placed(new platform::CaptionFrame(QStringLiteral("监控内容"), this), "Frame8", 120,
                    4920, 3480, 1500);
    Save = Placed(new QToolButton(Frame8), "Save", 180, 330, 540, 540);
    Save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Save->setIconSize(QSize(24, 24));
    Save->setToolTip(QStringLiteral("保存监控配置"));
    connect(Save, &QToolButton::clicked, this, [this] { Save_Click(); });
    Load = Placed(new QToolButton(Frame8), "Load", 840, 330, 540, 540);
    Load->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Load->setIconSize(QSize(24, 24));
    Load->setToolTip(QStringLiteral("打开监控配置"));
    connect(Load, &QToolButton::clicked, this, [this] { Load_Click(); });
    Command5 =
        Placed(new QPushButton(QStringLiteral("曲线"), Frame8), "Command5", 1560, 330, 1740, 420);
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    Command7 = Placed(new QPushButton(QStringLiteral("监控记录"), Frame8), "Command7", 1560, 870,
                      1740, 420);

    Frame9 = Placed(new platform::CaptionFrame(QStringLiteral("通信控制"), this), "Frame9", 120,
                    6480, 1680, 1560);
    // Index 0 starts and 1 stops; stop stays disabled until a start succeeds.
    Command1[0] = Placed(new QPushButton(QStringLiteral("开始通信"), Frame9), "Command1_0", 150,
                         330, 1380, 480);
    Command1[1] = Placed(new QPushButton(QStringLiteral("停止通信"), Frame9), "Command1_1", 150,
                         900, 1380, 480);
    Command1[1]->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }

    auto* frame2 = Placed(new platform::CaptionFrame(QStringLiteral("通信计数"), this), "Frame2",
                          1920, 6480, 1680, 1560);
    const char* counters[3] = {"发送:", "接收:", "错误:"};
    for (int i = 0; i < 3; ++i) {
        // Each counter row is 285 twips high, the name at 150 and its value at 780.
        Caption(frame2, QString::fromUtf8(counters[i]), 150, 270 + i * 285, 600, 285);
        Caption(frame2, QStringLiteral("0"), 780, 270 + i * 285, 780, 285);
    }
    Placed(new QPushButton(QStringLiteral("清 0"), frame2), "Command2", 150, 1155, 1380, 330);
}

void Form1::BuildListGroups() {
    // Each register group is a frame with a plain-text header, so its bars and spacing show
    // exactly as written.
    const auto group = [this](const QString& title, const char* name, int left) {
        auto* frame = Placed(new platform::CaptionFrame(title, this), name, left, 960, 3480, 7080);
        auto* header = Caption(frame, kListHeader, 150, 270, 3180, 300);
        header->setTextFormat(Qt::PlainText);
        return frame;
    };
    Frame5 = group(QStringLiteral("D(整数型)寄存器"), "Frame5", 3720);
    Frame6 = group(QStringLiteral("M(位型)寄存器"), "Frame6", 7320);

    List1 = Placed(new QListWidget(Frame5), "List1", 150, 570, 3180, 5730);
    // List2 is 600 twips shorter than List1: it ends at 570 + 5130 = 5700, just above the help
    // text at 5730.
    List2 = Placed(new QListWidget(Frame6), "List2", 150, 570, 3180, 5130);
    auto* help = Caption(Frame6, QStringLiteral("(DEL删除单个寄存器,F7修改M值,双击修改寄存器值)"),
                         150, 5730, 3180, 540);
    help->setWordWrap(true);
    for (QListWidget* list : {List1, List2}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        // Items cannot be edited in place; values change only through the dialogs and F7.
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        // Delete and F7 on either list go through eventFilter to List1_KeyDown or List2_KeyDown.
        list->installEventFilter(this);
    }
    QGroupBox* frames[2] = {Frame5, Frame6};
    for (int i = 0; i < 2; ++i) {
        // The index passed on is 0 for the D list and 1 for the M list.
        Command3[i] = Placed(new QPushButton(QStringLiteral("添加监控"), frames[i]),
                             i == 0 ? "Command3_0" : "Command3_1", 150, 6420, 1500, 450);
        connect(Command3[i], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
        Command4[i] = Placed(new QPushButton(QStringLiteral("全部删除"), frames[i]),
                             i == 0 ? "Command4_0" : "Command4_1", 1830, 6420, 1500, 450);
        connect(Command4[i], &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
    }
}

void Form1::BuildIdleGroups() {
    // Shown as designed; nothing reads or updates them.
    const int left = 10920;
    auto* display = Placed(new platform::CaptionFrame(QStringLiteral("显示方式"), this), "Frame3",
                           left, 960, 3660, 840);
    auto* dec = Placed(new QRadioButton(QStringLiteral("十进制"), display), "Option1_0", 240, 360,
                       1500, 330);
    dec->setChecked(true);
    Placed(new QRadioButton(QStringLiteral("十六进制"), display), "Option1_1", 1860, 360, 1620,
           330);
    auto* write = Placed(new platform::CaptionFrame(QStringLiteral("写指令选择"), this), "Frame4",
                         left, 1890, 3660, 840);
    auto* w06 =
        Placed(new QRadioButton(QStringLiteral("06H"), write), "Option2_0", 240, 360, 1500, 330);
    w06->setChecked(true);
    Placed(new QRadioButton(QStringLiteral("10H"), write), "Option2_1", 1860, 360, 1620, 330);

    auto* motion = Placed(new platform::CaptionFrame(this), "Frame11", left, 2820, 3660, 2880);
    const char* names[6] = {"当前位置", "螺距", "当前速度", "手动速度", "运行速度", "目标位置"};
    for (int i = 0; i < 6; ++i) {
        Caption(motion, QString::fromUtf8(names[i]) + QStringLiteral(":"), 240, 240 + i * 420,
                1320);
        auto* value = Caption(motion, QStringLiteral("0"), 1620, 240 + i * 420, 1800, 330,
                              Qt::AlignRight | Qt::AlignVCenter);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
    }
    auto* deco = Placed(new QLabel(this), "Image2", left, 5790, 3660, 2250);
    deco->setPixmap(DecorativePicture(deco->width(), deco->height()));

    const char* lines[2] = {"发送数据:", "接收数据:"};
    for (int i = 0; i < 2; ++i) {
        // Two indicators start each row; 75 twips down centres the 180-twip square in the 330-twip
        // row, and rows are 420 apart.
        Indicator(this, 150, 8220 + i * 420 + 75);
        Indicator(this, 390, 8220 + i * 420 + 75);
        Caption(this, QString::fromUtf8(lines[i]), 660, 8220 + i * 420, 1080);
        auto* text = Placed(new QLineEdit(this), i == 0 ? "Text1_0" : "Text1_1", 1800,
                            8220 + i * 420, 12780, 330);
        text->setReadOnly(true);
    }
}

void Form1::BuildChartPanel() {
    // The chart panel covers the whole form below the banner and stays hidden until Command5_Click
    // shows it.
    Frame10 = Placed(new QFrame(this), "Frame10", 0, kBannerHeight, kFormWidth,
                     kFormHeight - kBannerHeight);
    Frame10->setFrameShape(QFrame::StyledPanel);
    Frame10->setAutoFillBackground(true);

    // The cursor readout written by PictureZ_MouseMove; as plain text it shows the values exactly
    // as written.
    Label21 = Placed(new QLabel(Frame10), "Label21", kChartLeft, 120, 9000, 300);
    Label21->setTextFormat(Qt::PlainText);
    Caption(Frame10, QStringLiteral("Time:"), 9960, 120, 1800, 300);
    Caption(Frame10, QStringLiteral("状态:实时"), 11880, 120, 1680, 300);

    PictureZ = new ChartPicture(Frame10);
    PictureZ->setObjectName(QStringLiteral("PictureZ"));
    PictureZ->move(TwipsToPixels(kChartLeft), TwipsToPixels(kChartTop));
    // Forwards every mouse move over the chart, X and Y in chart units, to PictureZ_MouseMove.
    PictureZ->onMouseMove = [this](int button, int shift, double x, double y) {
        PictureZ_MouseMove(button, shift, x, y);
    };
    Command11 =
        Placed(new QPushButton(QStringLiteral("重绘"), PictureZ), "Command11", 120, 120, 900, 360);
    Command11->hide();
    connect(Command11, &QPushButton::clicked, this, [this] { Command11_Click(); });

    for (std::size_t k = 0; k < LabelY.size(); ++k) {
        // Placed at the origin for now; ChartSetup moves each label level with its grid line.
        LabelY[k] = Caption(Frame10, NumberText(kAxisDesign[k]), 0, 0, kChartLeft - 90,
                            kAxisLabelHeight, Qt::AlignRight | Qt::AlignVCenter);
        LabelY[k]->setObjectName(QStringLiteral("LabelY_%1").arg(k));
    }
    // The minute labels sit 45 twips below the chart; ChartSetup sets their x and text.
    const int minuteTop = kChartTop + ChartPicture::kHeightTwips + 45;
    for (std::size_t k = 0; k < Label4.size(); ++k) {
        Label4[k] = Caption(Frame10, QString(), 0, minuteTop, kMinuteLabelWidth, kAxisLabelHeight,
                            Qt::AlignCenter);
        Label4[k]->setObjectName(QStringLiteral("Label4_%1").arg(k));
    }
    Caption(Frame10, QStringLiteral("分钟"), kChartLeft + ChartPicture::kWidthTwips + 60, minuteTop,
            600, kAxisLabelHeight);

    const int legendLeft = kChartLeft + ChartPicture::kWidthTwips + 120;
    for (int k = 0; k < 5; ++k) {
        // Each swatch is created as "Picture1" and renamed at once with its pen index; rows are
        // 420 twips apart.
        auto* swatch = Placed(new QLabel(Frame10), "Picture1", legendLeft,
                              kChartTop + 120 + k * 420, 240, 240);
        swatch->setObjectName(QStringLiteral("Picture1_%1").arg(k));
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, QColor(kLegend[static_cast<std::size_t>(k)]));
        swatch->setPalette(pal);
        Caption(Frame10, QString::number(k + 1), legendLeft + 330, kChartTop + 120 + k * 420, 300,
                240);
    }

    // The button row starts 300 twips below the minute labels.
    const int buttonsTop = minuteTop + kAxisLabelHeight + 300;
    Command10 = Placed(new QPushButton(QStringLiteral("历史记录"), Frame10), "Command10",
                       kChartLeft, buttonsTop, 1380, 450);
    connect(Command10, &QPushButton::clicked, this, [this] { Command10_Click(); });
    Command9 = Placed(new QPushButton(QStringLiteral("手动保存"), Frame10), "Command9",
                      kChartLeft + 1560, buttonsTop, 1380, 450);
    connect(Command9, &QPushButton::clicked, this, [this] { Command9_Click(); });
    Command8 = Placed(new QPushButton(QStringLiteral("返 回"), Frame10), "Command8",
                      kChartLeft + 3120, buttonsTop, 1380, 450);
    connect(Command8, &QPushButton::clicked, this, [this] { Command8_Click(); });
    Check1 = Placed(new QCheckBox(QStringLiteral("自动保存"), Frame10), "Check1", kChartLeft + 5040,
                    buttonsTop + 60, 1380, 330);
    Caption(Frame10, QStringLiteral("自动保存时间"), kChartLeft + 6540, buttonsTop + 60, 1380);
    Text4 = Placed(new QLineEdit(QStringLiteral("60"), Frame10), "Text4", kChartLeft + 7980,
                   buttonsTop + 60, 720, 330);
    Caption(Frame10, QStringLiteral("S"), kChartLeft + 8760, buttonsTop + 60, 300);

    Frame10->hide();
}

void Form1::Form_Load() {
    // The engine window is loaded now and stays hidden: it has nothing for the user to see.
    TxCommWindow();
    ChartSetup();
    ListComPorts(Combo1);
    // sysInf_ is loaded last here and saved by Form_QueryUnload on close.
    sysInf_.Load();
}

void Form1::ChartSetup() {
    // With scale 2 the y labels read -60, 0, 60, 120, 180 and 240, each design value times the
    // scale.
    ChartScale = 2.0;
    // A vertical grid line every 900 samples; the minute labels are spaced from the same step.
    GridStepX = 900;
    DrawGrid();

    // Same rounding as DrawGrid, so each y label lines up with its grid line.
    const int band = Band(PictureZ->ScaleHeight());
    const int chartBottom = kChartTop + ChartPicture::kHeightTwips;
    for (std::size_t k = 0; k < LabelY.size(); ++k) {
        // Label k is centred k bands above the chart bottom: label 0 on the bottom edge and label
        // 5 on the top edge.
        const int centre = chartBottom - static_cast<int>(k) * band;
        LabelY[k]->setGeometry(
            TwipsRect(0, centre - kAxisLabelHeight / 2, kChartLeft - 90, kAxisLabelHeight));
        LabelY[k]->setText(NumberText(kAxisDesign[k] * ChartScale));
    }
    const int chartRight = kChartLeft + ChartPicture::kWidthTwips;
    for (std::size_t k = 0; k < Label4.size(); ++k) {
        // Each label is centred on its grid line: the first at 780 - 300 = 480 twips, the next at
        // 1380, and so on.
        const int x = static_cast<int>(std::nearbyint(kChartLeft - kMinuteLabelWidth / 2.0 +
                                                      static_cast<double>(k) * GridStepX));
        // A label that would run past the chart's right edge is hidden and stays hidden, since
        // ChartSetup runs only once, from Form_Load.
        if (x + kMinuteLabelWidth > chartRight) {
            Label4[k]->hide();
        } else {
            QRect r = Label4[k]->geometry();
            r.moveLeft(TwipsToPixels(x));
            Label4[k]->setGeometry(r);
        }
        // 0, 15, 30 and on: 900 samples at 1000 ms are 15 minutes, the text Command10_Click would
        // give for a LogTT of 1000.
        Label4[k]->setText(NumberText(15.0 * static_cast<double>(k)));
    }
    // Palette indices for the five pens, given to PaletteColor when curves are drawn.
    PenColor = {4, 10, 5, 6, 9};
}

void Form1::DrawGrid() {
    // Clears any curves before the grid is drawn again.
    PictureZ->Cls();
    const double w = PictureZ->ScaleWidth();
    const double h = PictureZ->ScaleHeight();
    const int band = Band(PictureZ->ScaleHeight());
    const QColor grid = PaletteColor(3);
    // Only the four inner horizontal lines; the top and bottom edges get none.
    for (int k = 1; k <= 4; ++k) {
        PictureZ->DrawDottedLine(QLineF(0, k * band, w, k * band), grid);
    }
    // Fourteen vertical lines at 900, 1800, up to 12600, whatever the chart's width.
    for (int k = 1; k <= 14; ++k) {
        const double x = static_cast<double>(k) * GridStepX;
        PictureZ->DrawDottedLine(QLineF(x, 0, x, h), grid);
    }
    // The chart is now empty, so the count goes to zero; Command10_Click restores it once its
    // curves are drawn, and the mouse readout stays blank until then.
    SampleCount = 0;
}

// ---- Link ----

QString Form1::BuildCommSettings() {
    // Builds "baud,parity,data bits,stop bits": baud 9600, parity index 2 and data bits "8" give
    // "9600,e,8,1".
    QString s = Combo2->currentText() + QLatin1Char(',');
    switch (Combo5->currentIndex()) {
    case 1:
        s += QStringLiteral("o,");
        break;
    case 2:
        s += QStringLiteral("e,");
        break;
    default:
        // With no parity chosen (index -1) or "无", the box is set to index 0, so it shows the "n"
        // that was used.
        Combo5->setCurrentIndex(0);
        s += QStringLiteral("n,");
        break;
    }
    s += Combo3->currentText() + QLatin1Char(',');
    // With parity a character has room for one stop bit only.
    s += Combo5->currentIndex() > 0 ? QStringLiteral("1") : Combo4->currentText();
    return s;
}

void Form1::SetLinkControlsEnabled(bool enabled) {
    // Command10 is included so a history file cannot be opened while communication runs.
    for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Text2, Text3, Command6,
                                                      Combo3, Combo4, Combo5, Command10}) {
        w->setEnabled(enabled);
    }
}

void Form1::Command1_Click(int Index) {
    // The stop path enables the start button and every link control again, whether the engine was
    // ever loaded or not.
    if (Index != 0) {
        // Stop.
        Command1[1]->setEnabled(false);
        Command1[0]->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Text2, Text3, Command6}) {
            w->setEnabled(true);
        }
        // Cleared before the engine is stopped, so the next start is not turned away by the
        // running_ guard.
        running_ = false;
        // Only an engine window that is already loaded is stopped; none is created here.
        if (TxComm* engine = LoadedTxComm()) {
            engine->StopComm();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{Combo3, Combo4, Combo5, Command10}) {
            w->setEnabled(true);
        }
        return;
    }
    // startDepth_ catches a second click while StartComm runs the message loop; running_ catches a
    // click after a start succeeded.
    if (startDepth_ > 0 || running_) {
        return; // a start is already under way, or done
    }
    const HandlerDepth depth(startDepth_);
    // The monitor flags are set from the current list contents before the engine starts.
    SetMonitorFlags(List1, List2);
    // Every setting is read before StartComm, whose message loop could let them change.
    QString comName = Combo1->currentText();
    QString settings = BuildCommSettings();
    QString commandTT = Text2->text();
    QString address = Text3->text();
    // StartComm shows its own message on any failure, and lets the message loop run.
    if (!TxCommWindow().StartComm(comName, settings, commandTT, address)) {
        // On failure nothing is changed: running_ stays false and every control stays enabled.
        return;
    }
    running_ = true;
    // The list is read again, but the port the user chose stays chosen while it is listed: a
    // later start must not go to whatever port happens to come first.
    ListComPorts(Combo1);
    // findText gives -1 when the chosen port has gone from the new list; then the choice
    // ListComPorts made stands.
    if (const int chosen = Combo1->findText(comName); chosen >= 0) {
        Combo1->setCurrentIndex(chosen);
    }
    Command1[0]->setEnabled(false);
    Command1[1]->setEnabled(true);
    SetLinkControlsEnabled(false);
}

void Form1::Command6_Click() {
    ListComPorts(Combo1);
}

void Form1::closeEvent(QCloseEvent* event) {
    // closeEvent and the dialogs share one rule: this window is disabled exactly while Form2 or
    // Form4 is open.
    if (!isEnabled()) {
        // A dialog of this window is open; it is closed first.
        event->ignore();
        return;
    }
    // Settings are saved first; then the whole program ends, not only this window.
    Form_QueryUnload();
    event->accept();
}

void Form1::Form_QueryUnload() {
    sysInf_.Save();
    platform::services().programEnd->endProgram();
}

// ---- Lists ----

void Form1::ShowOver(QWidget* dialog) {
    // The dialog is a window of its own (a disabled parent would disable it too), kept above
    // this one and centred on it.
    dialog->winId();
    // winId() has made the dialog native, so both handles exist when the dialog is tied to this
    // window.
    if (QWindow* own = windowHandle(); own && dialog->windowHandle()) {
        dialog->windowHandle()->setTransientParent(own);
    }
    // Centring: the dialog's centre is moved onto this window's centre.
    dialog->move(geometry().center() - dialog->rect().center());
    dialog->show();
}

void Form1::Command3_Click(int Index) {
    // Only one dialog at a time, add or delete.
    if (form2_ || form4_) {
        return;
    }
    // The dialog works on this window and deletes itself when closed; this window stays disabled
    // while it is open.
    form2_ = new Form2(*this);
    form2_->setAttribute(Qt::WA_DeleteOnClose);
    form2_->setWindowTitle(Index == 0 ? Form2::kCaptionD : Form2::kCaptionM);
    setEnabled(false);
    ShowOver(form2_);
}

void Form1::Command4_Click(int Index) {
    if (form2_ || form4_) {
        return;
    }
    // DeleteMode tells the dialog what to delete: 0 one D item, 1 one M item, 2 all D items, 3 all
    // M items; Index 0 or 1 gives 2 or 3 here.
    DeleteMode = static_cast<std::uint8_t>(Index + 2);
    ShowDeleteDialog();
}

void Form1::ShowDeleteDialog() {
    // Callers check first that no dialog is open, so form4_ never replaces a live dialog.
    setEnabled(false);
    form4_ = new Form4(*this);
    form4_->setAttribute(Qt::WA_DeleteOnClose);
    ShowOver(form4_);
}

void Form1::List1_KeyDown(int KeyCode, int /*Shift*/) {
    // Delete acts only with a chosen row and no dialog open; it asks for a single D delete.
    if (KeyCode == kKeyDelete && ChosenRow(List1) >= 0 && !form2_ && !form4_) {
        DeleteMode = 0;
        ShowDeleteDialog();
    }
}

void Form1::List2_KeyDown(int KeyCode, int /*Shift*/) {
    if (KeyCode == kKeyDelete && ChosenRow(List2) >= 0 && !form2_ && !form4_) {
        DeleteMode = 1;
        ShowDeleteDialog();
    } else if (KeyCode == kKeyF7) {
        ToggleChosenCoil();
    }
}

void Form1::ToggleChosenCoil() {
    const int row = ChosenRow(List2);
    // Runs only while CommRun is set, no write is waiting and an M row is chosen; otherwise it
    // does nothing.
    if (!CommRun || WriteReq || row < 0) {
        return;
    }
    const QString item = List2->item(row)->text();
    // The coil number comes from the item text; text that gives none is reported and nothing is
    // sent.
    const auto n = ItemNumber(item, u'M');
    if (!n) {
        platform::ShowMessage(QStringLiteral("  无效的监控项: ") + item +
                                  QStringLiteral(" ,无法修改M值！         "),
                              kErrorTitle, true);
        return;
    }
    const QString a = TrimBlanks(Text3->text());
    // The slave address comes from Text3 when it is all digits up to 255: "17" gives 17, while
    // "300" or blank falls back to SlaveAddr.
    const std::uint8_t address = IsDigits(a) && DigitsValue(a) <= 255
                                     ? static_cast<std::uint8_t>(DigitsValue(a))
                                     : static_cast<std::uint8_t>(SlaveAddr);
    const bool wasOn = MReg[*n];
    const auto frame = CoilToggleFrame(address, *n, !wasOn);
    // MReg is given the new state at once, before the frame has gone out.
    MReg[*n] = !wasOn;
    std::copy(frame.begin(), frame.end(), WriteBuf.begin());
    WriteLen = static_cast<std::int16_t>(frame.size());
    // Last: a tick never sees a half-built frame.
    WriteReq = true;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == List1 || watched == List2)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Delete and F7 are handled; every other key goes on to the list.
        const int code = key->key() == Qt::Key_Delete ? kKeyDelete
                         : key->key() == Qt::Key_F7   ? kKeyF7
                                                      : 0;
        if (code != 0) {
            // Modifiers become bit 1 for Shift, 2 for Ctrl and 4 for Alt, as the KeyDown handlers
            // receive them.
            int shift = 0;
            if (key->modifiers() & Qt::ShiftModifier) {
                shift |= 1;
            }
            if (key->modifiers() & Qt::ControlModifier) {
                shift |= 2;
            }
            if (key->modifiers() & Qt::AltModifier) {
                shift |= 4;
            }
            if (watched == List1) {
                List1_KeyDown(code, shift);
            } else {
                List2_KeyDown(code, shift);
            }
            // Consumed, so the list itself never acts on Delete or F7.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::Save_Click() {
    // fileDepth_ is shared by the save, load, manual-save and history handlers, so only one file
    // dialog can be open at a time.
    if (fileDepth_ > 0) {
        return;
    }
    const HandlerDepth depth(fileDepth_);
    const QString name = platform::AskFileName(true, kMonitorListFilter, QStringLiteral("dms"));
    // An empty name means the dialog was cancelled.
    if (name.isEmpty()) {
        return;
    }
    SaveMonitorList(List1, List2, name);
}

void Form1::Load_Click() {
    if (fileDepth_ > 0) {
        return;
    }
    const HandlerDepth depth(fileDepth_);
    const QString name = platform::AskFileName(false, kMonitorListFilter, QStringLiteral("dms"));
    if (name.isEmpty()) {
        return;
    }
    LoadMonitorList(List1, List2, name);
}

// ---- Chart ----

void Form1::Command5_Click() {
    // Raised as well, so the panel lies above the groups it covers.
    Frame10->show();
    Frame10->raise();
}

void Form1::Command8_Click() {
    Frame10->hide();
}

void Form1::Command11_Click() {
    // Also sets SampleCount to zero, which clears the mouse readout.
    DrawGrid();
}

void Form1::Command9_Click() {
    if (fileDepth_ > 0) {
        return;
    }
    const HandlerDepth depth(fileDepth_);
    // Two samples at least; SaveDataLog shows its own message on failure, so its result is not
    // needed here.
    if (SampleCount >= 2) {
        (void)SaveDataLog();
    } else {
        platform::ShowMessage(QStringLiteral("  当前记录少于2个无法保存！         "), kErrorTitle,
                              true);
    }
}

void Form1::Command10_Click() {
    if (fileDepth_ > 0) {
        return;
    }
    const HandlerDepth depth(fileDepth_);
    // A file that fails leaves the chart as it was; a file of fewer than two records is taken into
    // DataLog, SampleCount and LogTT but not drawn.
    if (!OpenDataLog() || SampleCount < 2) {
        return;
    }
    // Kept aside because DrawGrid sets SampleCount to zero.
    const std::int32_t n = SampleCount;
    DrawGrid();

    const double s = ChartScale;
    const double w = PictureZ->ScaleWidth();
    const double h = PictureZ->ScaleHeight();
    // One sample per unit across: those past the right edge are not drawn, but the one just
    // beyond it is, so a curve still runs to the edge.
    const std::int32_t last = std::min<std::int32_t>(n - 1, static_cast<std::int32_t>(w) + 1);
    for (int p = 0; p < kPens; ++p) {
        QPolygonF points;
        points.reserve(last + 1);
        const auto& row = DataLog[static_cast<std::size_t>(p)];
        for (std::int32_t i = 0; i <= last; ++i) {
            const double v = row[static_cast<std::size_t>(i)];
            // With scale 2, a value of -600 lands on the bottom edge and 2400 on the top; each
            // band is 300 × 2 = 600 units, which is why the y labels read a tenth of that.
            points << QPointF(i, h - (v + 300.0 * s) / (1500.0 * s) * h);
        }
        PictureZ->DrawPolyline(points, PaletteColor(PenColor[static_cast<std::size_t>(p)]));
    }
    // Restores the count, so the mouse readout reaches every loaded sample.
    SampleCount = n;
    for (std::size_t k = 0; k < Label4.size(); ++k) {
        Label4[k]->setText(
            NumberText(static_cast<double>(k) * GridStepX / 60000.0 * static_cast<double>(LogTT)));
    }
}

void Form1::PictureZ_MouseMove(int /*Button*/, int /*Shift*/, double X, double /*Y*/) {
    // The cursor line follows the mouse even where there is no sample.
    PictureZ->MoveCursorLine(X);
    // Shows values only for X from 0 to SampleCount - 1; with no samples every X is turned away.
    if (X < 0 || X > SampleCount - 1) {
        return;
    }
    // Rounds to the nearest sample, a half to even: 12.5 reads sample 12 and 13.5 reads sample 14;
    // X never exceeds SampleCount - 1, so neither does j.
    const auto j = static_cast<std::size_t>(std::nearbyint(X));
    // Time shows X itself, not the rounded sample index.
    QString text = QStringLiteral("Time=") + NumberText(X) + QStringLiteral("  ");
    for (int p = 0; p < kPens; ++p) {
        text += QString::number(p + 1) + QLatin1Char(':') +
                QString::number(DataLog[static_cast<std::size_t>(p)][j]) + QStringLiteral("  ");
    }
    // Trimmed, so the line ends without the blanks that follow the last value.
    Label21->setText(TrimBlanks(text));
}

} // namespace ktrf

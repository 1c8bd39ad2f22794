// The four-channel window as data: every control in the window's control order, with its
// place in twips, its Tag and its captions. Containers come before their contents, and a
// control listed later lies above the ones before it: the switch diagram lies over the lower
// right part of Frame9, and the download progress over everything.

#include "panels/v3165/V3165Design.h"

#include "panels/OutputDiagram.h"

#include <array>

namespace ktrf {
namespace {

// One control per line, so that the table reads as a table.
// clang-format off
constexpr DesignRow kV3165Rows[] = {
    // Frame1: module basics
    {.kind = Kind::Frame, .array = "Frame1", .twips = {120, 120, 6015, 1695}, .caption = {u"模块基本配置", u"Basic module configuration"}},
    {.kind = Kind::Label, .array = "Label1", .index = 0, .in = "Frame1", .twips = {120, 375, 900, 255}, .caption = {u"通信站号", u"Station"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 0, .in = "Frame1", .twips = {1080, 315, 735, 330}, .tag = "[D]95;[Max]247;[Min]1;"},
    {.kind = Kind::Label, .array = "Label4", .index = 0, .in = "Frame1", .twips = {1860, 375, 750, 255}, .caption = {u"(1~247)"}},
    {.kind = Kind::Label, .array = "Label1", .index = 1, .in = "Frame1", .twips = {2760, 375, 1680, 255}, .caption = {u"波特率", u"Baud rate"}},
    {.kind = Kind::List, .array = "ComboxD", .index = 1, .in = "Frame1", .twips = {4560, 315, 1335, 330}, .tag = "[D]96;", .items = u"1200\n2400\n4800\n9600\n19200\n38400\n57600\n115200"},
    {.kind = Kind::Label, .array = "Label1", .index = 3, .in = "Frame1", .twips = {120, 825, 900, 255}, .caption = {u"数据格式", u"Format"}},
    {.kind = Kind::List, .array = "ComboxD", .index = 2, .in = "Frame1", .twips = {1080, 765, 1215, 330}, .tag = "[D]99;", .items = u"n,8,1\nn,8,2\no,8,1\ne,8,1"},
    {.kind = Kind::Label, .array = "Label1", .index = 2, .in = "Frame1", .twips = {2400, 825, 2040, 255}, .caption = {u"通信延时回应(mS)", u"Delay response(mS)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 48, .in = "Frame1", .twips = {4560, 765, 735, 330}, .tag = "[D]98;[Max]250;[Min]0;"},
    {.kind = Kind::Label, .array = "Label2", .index = 0, .in = "Frame1", .twips = {120, 1275, 900, 255}, .caption = {u"输入类型", u"Signal"}},
    {.kind = Kind::List, .array = "ComboxDInType", .index = 0, .in = "Frame1", .twips = {1080, 1215, 4815, 330}, .tag = "[D]48;"},
    // Frame2: cold junction
    {.kind = Kind::Frame, .array = "Frame2", .twips = {6240, 120, 2895, 1695}, .caption = {u"CJC配置", u"CJC configure"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 21, .in = "Frame2", .twips = {240, 330, 1335, 300}, .tag = "[M]79;", .caption = {u"使能", u"Enable"}},
    {.kind = Kind::Label, .array = "Label3", .index = 0, .in = "Frame2", .twips = {240, 825, 1320, 255}, .caption = {u"CJC温度", u"Temperature"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 46, .in = "Frame2", .twips = {1620, 765, 1095, 330}, .tag = "[D]10;[OR];[Dot]10;", .flags = kReadOnlyLook},
    {.kind = Kind::Label, .array = "Label3", .index = 1, .in = "Frame2", .twips = {240, 1275, 1320, 255}, .caption = {u"修正(0.1℃)", u"Bias(0.1℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 13, .in = "Frame2", .twips = {1620, 1215, 1095, 330}, .tag = "[D]57;[Max]50;[Min]-50;[Dot]10;"},
    // Frame8: module status, four columns
    {.kind = Kind::Frame, .array = "Frame8", .twips = {9240, 120, 4810, 1695}, .caption = {u"模块状态", u"Module status"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 0, .in = "Frame8", .twips = {120, 240, 1455, 255}, .tag = "[M]0;[OR];", .caption = {u"EEPROM Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 1, .in = "Frame8", .twips = {120, 600, 1455, 255}, .tag = "[M]1;[OR];", .caption = {u"AD Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 2, .in = "Frame8", .twips = {120, 960, 1455, 255}, .tag = "[M]2;[OR];", .caption = {u"CJC Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 3, .in = "Frame8", .twips = {1680, 240, 900, 255}, .tag = "[M]24;[OR];", .caption = {u"Out1"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 4, .in = "Frame8", .twips = {1680, 600, 900, 255}, .tag = "[M]25;[OR];", .caption = {u"Out2"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 5, .in = "Frame8", .twips = {1680, 960, 900, 255}, .tag = "[M]26;[OR];", .caption = {u"Out3"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 6, .in = "Frame8", .twips = {1680, 1320, 900, 255}, .tag = "[M]27;[OR];", .caption = {u"Out4"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 9, .in = "Frame8", .twips = {2640, 240, 1020, 255}, .tag = "[M]8;[OR];", .caption = {u"LBA1"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 10, .in = "Frame8", .twips = {2640, 600, 1020, 255}, .tag = "[M]9;[OR];", .caption = {u"LBA2"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 11, .in = "Frame8", .twips = {2640, 960, 1020, 255}, .tag = "[M]10;[OR];", .caption = {u"LBA3"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 12, .in = "Frame8", .twips = {2640, 1320, 1020, 255}, .tag = "[M]11;[OR];", .caption = {u"LBA4"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 13, .in = "Frame8", .twips = {3720, 240, 1000, 255}, .tag = "[M]4;[OR];", .caption = {u"T1.Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 14, .in = "Frame8", .twips = {3720, 600, 1000, 255}, .tag = "[M]5;[OR];", .caption = {u"T2.Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 15, .in = "Frame8", .twips = {3720, 960, 1000, 255}, .tag = "[M]6;[OR];", .caption = {u"T3.Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 16, .in = "Frame8", .twips = {3720, 1320, 1000, 255}, .tag = "[M]7;[OR];", .caption = {u"T4.Err"}, .flags = kDisabled},
    // Frame4: channel temperatures and their bias
    {.kind = Kind::Frame, .array = "Frame4", .twips = {120, 1920, 2295, 2655}, .caption = {u"通道采集(℃)", u"Channel temperature"}},
    {.kind = Kind::Label, .array = "Label6", .index = 0, .in = "Frame4", .twips = {1380, 300, 855, 255}, .caption = {u"修正值", u"Bias"}, .flags = kCentered},
    {.kind = Kind::Label, .array = "Label5", .index = 0, .in = "Frame4", .twips = {120, 660, 480, 255}, .caption = {u"CH1"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 1, .in = "Frame4", .twips = {600, 600, 735, 330}, .tag = "[D]2;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 5, .in = "Frame4", .twips = {1440, 600, 735, 330}, .tag = "[D]53;[Max]50;[Min]-50;"},
    {.kind = Kind::Label, .array = "Label5", .index = 1, .in = "Frame4", .twips = {120, 1140, 480, 255}, .caption = {u"CH2"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 2, .in = "Frame4", .twips = {600, 1080, 735, 330}, .tag = "[D]3;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 6, .in = "Frame4", .twips = {1440, 1080, 735, 330}, .tag = "[D]54;[Max]50;[Min]-50;"},
    {.kind = Kind::Label, .array = "Label5", .index = 2, .in = "Frame4", .twips = {120, 1620, 480, 255}, .caption = {u"CH3"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 3, .in = "Frame4", .twips = {600, 1560, 735, 330}, .tag = "[D]4;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 7, .in = "Frame4", .twips = {1440, 1560, 735, 330}, .tag = "[D]55;[Max]50;[Min]-50;"},
    {.kind = Kind::Label, .array = "Label5", .index = 3, .in = "Frame4", .twips = {120, 2100, 480, 255}, .caption = {u"CH4"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 4, .in = "Frame4", .twips = {600, 2040, 735, 330}, .tag = "[D]5;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 8, .in = "Frame4", .twips = {1440, 2040, 735, 330}, .tag = "[D]56;[Max]50;[Min]-50;"},
    // Frame6: filtering
    {.kind = Kind::Frame, .array = "Frame6", .twips = {2520, 1920, 1215, 1815}, .caption = {u"滤波设置", u"Filtering"}},
    {.kind = Kind::Label, .array = "Label8", .index = 0, .in = "Frame6", .twips = {120, 330, 975, 255}, .caption = {u"滤波等级", u"Grade"}},
    {.kind = Kind::List, .array = "ComboxD", .index = 0, .in = "Frame6", .twips = {120, 615, 975, 330}, .tag = "[D]49;", .items = u"0\n1\n2\n3\n4\n5\n6"},
    {.kind = Kind::Label, .array = "Label8", .index = 1, .in = "Frame6", .twips = {120, 1065, 975, 255}, .caption = {u"限幅(%):", u"Range(%)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 9, .in = "Frame6", .twips = {120, 1350, 975, 330}, .tag = "[D]50;[Max]10;[Min]1;"},
    // Frame13: control hysteresis
    {.kind = Kind::Frame, .array = "Frame13", .twips = {2520, 3840, 1215, 735}, .caption = {u"控温滞后", u"Control lag"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 10, .in = "Frame13", .twips = {120, 300, 975, 330}, .tag = "[D]59;[Max]50;[Min]1;"},
    // Frame9: control outputs
    {.kind = Kind::Frame, .array = "Frame9", .twips = {3840, 1920, 10210, 2650}, .caption = {u"控温输出通道配置", u"PID Output"}},
    {.kind = Kind::Frame, .array = "Frame12", .in = "Frame9", .twips = {120, 240, 2535, 1215}},
    {.kind = Kind::Label, .array = "Label10", .in = "Frame12", .twips = {120, 285, 1455, 255}, .caption = {u"超调抑制(%):", u"Inhibition over"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 21, .in = "Frame12", .twips = {1620, 225, 795, 330}, .tag = "[D]61;[Max]100;[Min]0;"},
    {.kind = Kind::Label, .array = "Label14", .in = "Frame12", .twips = {120, 765, 1455, 255}, .caption = {u"超调关闭(℃)", u"Overtemp OFF"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 47, .in = "Frame12", .twips = {1620, 705, 795, 330}, .tag = "[D]62;[Max]2;[Min]-10;"},
    {.kind = Kind::Frame, .array = "Frame7", .in = "Frame9", .twips = {120, 1560, 2535, 1020}, .caption = {u"自整定状态", u"PID AT State"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 17, .in = "Frame7", .twips = {270, 270, 255, 255}, .tag = "[M]40;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 0, .in = "Frame7", .twips = {120, 560, 555, 375}, .caption = {u"AT1"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 18, .in = "Frame7", .twips = {870, 270, 255, 255}, .tag = "[M]41;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 1, .in = "Frame7", .twips = {720, 560, 555, 375}, .caption = {u"AT2"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 19, .in = "Frame7", .twips = {1470, 270, 255, 255}, .tag = "[M]42;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 2, .in = "Frame7", .twips = {1320, 560, 555, 375}, .caption = {u"AT3"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 20, .in = "Frame7", .twips = {2070, 270, 255, 255}, .tag = "[M]43;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 3, .in = "Frame7", .twips = {1920, 560, 555, 375}, .caption = {u"AT4"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 0, .in = "Frame9", .twips = {2880, 240, 615, 495}, .caption = {u"CH1"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 1, .in = "Frame9", .twips = {3600, 240, 615, 495}, .caption = {u"CH2"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 2, .in = "Frame9", .twips = {4320, 240, 615, 495}, .caption = {u"CH3"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 3, .in = "Frame9", .twips = {5040, 240, 615, 495}, .caption = {u"CH4"}},
    {.kind = Kind::Frame, .array = "Frame3", .in = "Frame9", .twips = {2880, 960, 1810, 615}, .caption = {u"控制目标选择", u"Target Select"}},
    {.kind = Kind::Option, .array = "OptionMRegOff", .index = 0, .in = "Frame3", .twips = {120, 285, 735, 255}, .tag = "[M]78;", .caption = {u"SV1"}},
    {.kind = Kind::Option, .array = "OptionMRegOn", .index = 0, .in = "Frame3", .twips = {960, 285, 735, 255}, .tag = "[M]78;", .caption = {u"SV2"}},
    {.kind = Kind::Label, .array = "Label7", .index = 0, .in = "Frame9", .twips = {2880, 1800, 1020, 255}, .caption = {u"SV1(℃):"}},
    {.kind = Kind::Label, .array = "Label7", .index = 1, .in = "Frame9", .twips = {2880, 2280, 1020, 255}, .caption = {u"SV2(℃):"}},
    // Per-channel boxes: CH1 shown, CH2..CH4 hidden at the same place
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 22, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]20;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 23, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]21;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 24, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]22;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 25, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]23;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 26, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]24;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 27, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]25;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 28, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]26;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 29, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]27;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 30, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]32;[Max]1000;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 31, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]33;[Max]1000;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 32, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]34;[Max]1000;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 33, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]35;[Max]1000;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 34, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]36;[Max]3600;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 35, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]37;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 36, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]38;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 37, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]39;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 38, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]40;[Max]3600;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 39, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]41;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 40, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]42;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 41, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]43;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 42, .in = "Frame9", .twips = {9360, 600, 615, 375}, .tag = "[D]44;[Max]60;[Min]1;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 43, .in = "Frame9", .twips = {9360, 600, 615, 375}, .tag = "[D]45;[Max]60;[Min]1;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 44, .in = "Frame9", .twips = {9360, 600, 615, 375}, .tag = "[D]46;[Max]60;[Min]1;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 45, .in = "Frame9", .twips = {9360, 600, 728, 375}, .tag = "[D]47;[Max]60;[Min]1;", .flags = kHidden},
    {.kind = Kind::Label, .array = "Label13", .index = 0, .in = "Frame9", .twips = {6120, 240, 1080, 255}, .caption = {u"比例(℃)", u"P(℃)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 1, .in = "Frame9", .twips = {7320, 240, 1020, 255}, .caption = {u"积分(S)", u"I(S)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 2, .in = "Frame9", .twips = {8400, 240, 900, 255}, .caption = {u"微分(S)", u"D(S)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 3, .in = "Frame9", .twips = {9360, 240, 780, 255}, .caption = {u"周期(S)", u"T(S)"}},
    // Frame5: alarms and protection
    {.kind = Kind::Frame, .array = "Frame5", .twips = {120, 4680, 13930, 2530}, .caption = {u"报警及保护配置", u"Alarm and protection"}},
    {.kind = Kind::Label, .array = "Label18", .index = 0, .in = "Frame5", .twips = {120, 420, 1995, 255}, .caption = {u"超温保护值(℃)", u"Overtemperature(℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 18, .in = "Frame5", .twips = {2160, 360, 1095, 330}, .tag = "[D]58;[Max]1800;[Min]0;"},
    {.kind = Kind::Label, .array = "Label19", .index = 0, .in = "Frame5", .twips = {120, 1140, 1995, 255}, .caption = {u"告警滞后(℃)", u"Alarm lag(℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 19, .in = "Frame5", .twips = {2160, 1080, 1095, 330}, .tag = "[D]60;[Max]50;[Min]1;"},
    {.kind = Kind::Label, .array = "Label19", .index = 1, .in = "Frame5", .twips = {120, 1860, 1995, 255}, .caption = {u"LBA判别时间(S)", u"LBA time(S)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 20, .in = "Frame5", .twips = {2160, 1800, 1095, 330}, .tag = "[D]67;[Max]32767;[Min]0;"},
    {.kind = Kind::Label, .array = "Label18", .index = 1, .in = "Frame5", .twips = {4080, 480, 1755, 255}, .caption = {u"通信看门狗(S)", u"Watchdog time(S)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 11, .in = "Frame5", .twips = {5880, 360, 1095, 330}, .tag = "[D]68;[Max]32767;[Min]0;"},
    {.kind = Kind::Label, .array = "Label18", .index = 2, .in = "Frame5", .twips = {4080, 840, 8000, 255}, .caption = {u"(超时未正确通信将关闭所有输出并报警)", u"Alarm and output cutoff on communication timeout failure."}},
};

// Above Frame9 and Frame5: the download progress, then the command row.
constexpr DesignRow kV3165Tail[] = {
    {.kind = Kind::Frame, .array = "Frame10", .twips = {3840, 3480, 8410, 1210}, .flags = kHidden | kNoBorder},
    {.kind = Kind::Progress, .array = "ProgressBar1", .in = "Frame10", .twips = {120, 360, 8170, 495}},
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 2, .twips = {120, 7320, 1575, 735}, .caption = {u"打开", u"Open"}, .picture = "IconOpen"},
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 0, .twips = {1800, 7320, 1575, 735}, .caption = {u"保存", u"Save"}, .picture = "IconSave"},
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 1, .twips = {3480, 7320, 1575, 735}, .caption = {u"下载", u"Download"}, .picture = "IconDownload"},
    {.kind = Kind::Button, .array = "CommandExit", .twips = {12700, 7320, 1335, 735}, .caption = {u"返回", u"return"}, .picture = "IconExit"},
};
// clang-format on

// The switch diagram of the selected channel lies on the window, over the lower right part
// of Frame9; its pictures and click areas carry the coils of CH1.
constexpr OutputDiagramPlace kFrameOut{
    .frame = "Frame_Out",
    .left = 8760,
    .top = 2880,
    .side = OutputSide::Control,
    .enableTag = "[M]64;",
    .changeOverTag = "[M]68;",
    .extStartTag = "[M]44;",
    .enableLabel = 1,
    .changeOverLabel = 2,
    .extStartLabel = 3,
    .numberLabel = -1,
};

// The three tables are joined in stacking order, because a row listed later lies above the rows
// before it. The diagram rows come after kV3165Rows, so the diagram sits on top of Frame9.
// kV3165Tail comes last, so Frame10 covers both when it is shown. For example, Frame10 spans x
// 3840 to 12250 and y 3480 to 4690, which overlaps Frame_Out at left 8760, top 2880. Neither
// kV3165Rows nor kV3165Tail has an Image_ or PID_MRegCommBox row, so any such control in the
// window comes from OutputDiagramRows(kFrameOut).
constexpr auto kV3165All =
    JoinRows(std::to_array(kV3165Rows), OutputDiagramRows(kFrameOut), std::to_array(kV3165Tail));

// The check runs over the joined array, not over kV3165Rows alone. It therefore also covers the
// Tags that OutputDiagramRows builds from kFrameOut ("[M]64;", "[M]68;", "[M]44;") and the tail
// rows. Because kV3165All is constexpr, a Tag that fails AllTagsWellFormed stops the build instead
// of reaching the window at run time. Any row added to one of the three tables is checked the same
// way without further code.
static_assert(AllTagsWellFormed(kV3165All));

// The client area is 14120 by 8232 twips, and the widest and lowest rows fit inside it. For
// example, Frame5 and Frame8 both end at x 14050 (120 + 13930 and 9240 + 4810). CommandExit ends
// at x 14035 (12700 + 1335), and the command row ends at y 8055 (7320 + 735). Moving or widening a
// control past these edges needs a matching change here. The rows field takes the joined array, so
// the same kV3165All that passed the static_assert is the one the window is built from.
constexpr PanelDesign kV3165{
    .name = "V3165",
    .client = {0, 0, 14120, 8232},
    .caption = {u"V3165"},
    .rows = kV3165All,
};

} // namespace

// Returns a reference to kV3165, which is a namespace-scope constant with static storage duration.
// The reference therefore stays valid for the whole run, and every call yields the same object.
// V3165's constructor hands it to DiagramPanel together with the channel count and coil range
// defined in V3165.cpp.
const PanelDesign& V3165Design() {
    return kV3165;
}

} // namespace ktrf

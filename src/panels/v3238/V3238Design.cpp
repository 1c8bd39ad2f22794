// The two-channel window as data: every control in the window's control order, with its
// place in twips, its Tag and its captions. Containers come before their contents, and a
// control listed later lies above the ones before it: the alarm diagram over the alarm frame,
// and the download progress over everything.

#include "panels/v3238/V3238Design.h"

#include "panels/OutputDiagram.h"

#include <array>

namespace ktrf {
namespace {

// One control per line, so that the table reads as a table.
// clang-format off
constexpr DesignRow kV3238Rows[] = {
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
    {.kind = Kind::List, .array = "ComboxDInType", .index = 0, .in = "Frame1", .twips = {1080, 1215, 4815, 330}, .tag = "[D]34;"},
    // Frame2: cold junction
    {.kind = Kind::Frame, .array = "Frame2", .twips = {6240, 120, 2895, 1695}, .caption = {u"CJC配置", u"CJC configure"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 21, .in = "Frame2", .twips = {240, 330, 1335, 300}, .tag = "[M]79;", .caption = {u"使能", u"Enable"}},
    {.kind = Kind::Label, .array = "Label3", .index = 0, .in = "Frame2", .twips = {240, 825, 1320, 255}, .caption = {u"CJC温度", u"Temperature"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 46, .in = "Frame2", .twips = {1620, 765, 1095, 330}, .tag = "[D]10;[OR];[Dot]10;", .flags = kReadOnlyLook},
    {.kind = Kind::Label, .array = "Label3", .index = 1, .in = "Frame2", .twips = {240, 1275, 1320, 255}, .caption = {u"修正(0.1℃)", u"Bias(0.1℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 13, .in = "Frame2", .twips = {1620, 1215, 1095, 330}, .tag = "[D]41;[Max]50;[Min]-50;[Dot]10;"},
    // Frame8: module status
    {.kind = Kind::Frame, .array = "Frame8", .twips = {9240, 120, 4810, 1695}, .caption = {u"模块状态", u"Module status"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 0, .in = "Frame8", .twips = {120, 240, 1455, 255}, .tag = "[M]0;[OR];", .caption = {u"EEPROM Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 1, .in = "Frame8", .twips = {120, 600, 1455, 255}, .tag = "[M]1;[OR];", .caption = {u"AD Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 2, .in = "Frame8", .twips = {120, 960, 1455, 255}, .tag = "[M]2;[OR];", .caption = {u"CJC Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 3, .in = "Frame8", .twips = {1680, 240, 900, 255}, .tag = "[M]16;[OR];", .caption = {u"Out1"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 4, .in = "Frame8", .twips = {1680, 600, 900, 255}, .tag = "[M]17;[OR];", .caption = {u"Out2"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 5, .in = "Frame8", .twips = {2640, 240, 1020, 255}, .tag = "[M]18;[OR];", .caption = {u"ALM1"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 6, .in = "Frame8", .twips = {2640, 600, 1020, 255}, .tag = "[M]19;[OR];", .caption = {u"ALM2"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 7, .in = "Frame8", .twips = {2640, 960, 1020, 255}, .tag = "[M]20;[OR];", .caption = {u"ALM3"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 8, .in = "Frame8", .twips = {2640, 1320, 1020, 255}, .tag = "[M]21;[OR];", .caption = {u"ALM4"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 9, .in = "Frame8", .twips = {3720, 240, 1000, 255}, .tag = "[M]6;[OR];", .caption = {u"LBA1"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 10, .in = "Frame8", .twips = {3720, 600, 1000, 255}, .tag = "[M]7;[OR];", .caption = {u"LBA2"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 13, .in = "Frame8", .twips = {3720, 960, 1000, 255}, .tag = "[M]4;[OR];", .caption = {u"T1.Err"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 14, .in = "Frame8", .twips = {3720, 1320, 1000, 255}, .tag = "[M]5;[OR];", .caption = {u"T2.Err"}, .flags = kDisabled},
    // RA and RB lie over Frame8, continuing its Out column
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 11, .twips = {10920, 1080, 850, 255}, .tag = "[M]22;[OR];", .caption = {u"RA"}, .flags = kDisabled},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 12, .twips = {10920, 1440, 850, 255}, .tag = "[M]23;[OR];", .caption = {u"RB"}, .flags = kDisabled},
    // Frame4: channel temperatures
    {.kind = Kind::Frame, .array = "Frame4", .twips = {120, 1920, 2295, 2655}, .caption = {u"通道采集(℃)", u"Channel temperature"}},
    {.kind = Kind::Label, .array = "Label6", .index = 0, .in = "Frame4", .twips = {1380, 480, 855, 255}, .caption = {u"修正值", u"Bias"}, .flags = kCentered},
    {.kind = Kind::Label, .array = "Label5", .index = 0, .in = "Frame4", .twips = {120, 960, 480, 255}, .caption = {u"CH1"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 1, .in = "Frame4", .twips = {600, 900, 735, 330}, .tag = "[D]2;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 5, .in = "Frame4", .twips = {1440, 900, 735, 330}, .tag = "[D]39;[Max]50;[Min]-50;"},
    {.kind = Kind::Label, .array = "Label5", .index = 1, .in = "Frame4", .twips = {120, 1560, 480, 255}, .caption = {u"CH2"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 2, .in = "Frame4", .twips = {600, 1500, 735, 330}, .tag = "[D]3;[OR];", .flags = kReadOnlyLook},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 6, .in = "Frame4", .twips = {1440, 1500, 735, 330}, .tag = "[D]40;[Max]50;[Min]-50;"},
    // Frame6: filtering
    {.kind = Kind::Frame, .array = "Frame6", .twips = {2520, 1920, 1215, 1815}, .caption = {u"滤波设置", u"Filtering"}},
    {.kind = Kind::Label, .array = "Label8", .index = 0, .in = "Frame6", .twips = {120, 330, 975, 255}, .caption = {u"滤波等级", u"Grade"}},
    {.kind = Kind::List, .array = "ComboxD", .index = 0, .in = "Frame6", .twips = {120, 615, 975, 330}, .tag = "[D]35;", .items = u"0\n1\n2\n3\n4\n5\n6"},
    {.kind = Kind::Label, .array = "Label8", .index = 1, .in = "Frame6", .twips = {120, 1065, 975, 255}, .caption = {u"限幅(%):", u"Range(%)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 9, .in = "Frame6", .twips = {120, 1350, 975, 330}, .tag = "[D]36;[Max]10;[Min]1;"},
    // Frame13: control hysteresis
    {.kind = Kind::Frame, .array = "Frame13", .twips = {2520, 3840, 1215, 735}, .caption = {u"控温滞后", u"Control lag"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 10, .in = "Frame13", .twips = {120, 300, 975, 330}, .tag = "[D]43;[Max]50;[Min]1;"},
    // Frame9: control outputs
    {.kind = Kind::Frame, .array = "Frame9", .twips = {3840, 1920, 10210, 2650}, .caption = {u"控温输出通道配置", u"PID Output"}},
    {.kind = Kind::Frame, .array = "Frame12", .in = "Frame9", .twips = {120, 240, 2535, 1215}},
    {.kind = Kind::Label, .array = "Label10", .in = "Frame12", .twips = {120, 285, 1455, 255}, .caption = {u"超调抑制(%):", u"Inhibition over"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 21, .in = "Frame12", .twips = {1620, 225, 795, 330}, .tag = "[D]45;[Max]100;[Min]0;"},
    {.kind = Kind::Label, .array = "Label14", .in = "Frame12", .twips = {120, 765, 1455, 255}, .caption = {u"超调关闭(℃)", u"Overtemp OFF"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 47, .in = "Frame12", .twips = {1620, 705, 795, 330}, .tag = "[D]46;[Max]2;[Min]-10;"},
    {.kind = Kind::Frame, .array = "Frame7", .in = "Frame9", .twips = {120, 1560, 2535, 1020}, .caption = {u"自整定状态", u"PID AT State"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 17, .in = "Frame7", .twips = {735, 270, 255, 255}, .tag = "[M]40;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 0, .in = "Frame7", .twips = {480, 560, 735, 375}, .caption = {u"AT1"}},
    {.kind = Kind::CheckBox, .array = "CheckMReg", .index = 18, .in = "Frame7", .twips = {1935, 270, 255, 255}, .tag = "[M]41;[OR];", .flags = kDisabled},
    {.kind = Kind::Button, .array = "CommandAT", .index = 1, .in = "Frame7", .twips = {1680, 560, 735, 375}, .caption = {u"AT2"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 0, .in = "Frame9", .twips = {2880, 240, 615, 495}, .caption = {u"CH1"}},
    {.kind = Kind::Button, .array = "KwSetCHsel", .index = 1, .in = "Frame9", .twips = {3960, 240, 730, 495}, .caption = {u"CH2"}},
    {.kind = Kind::Frame, .array = "Frame3", .in = "Frame9", .twips = {2880, 960, 1810, 615}, .caption = {u"控制目标选择", u"Target Select"}},
    {.kind = Kind::Option, .array = "OptionMRegOff", .index = 0, .in = "Frame3", .twips = {120, 285, 735, 255}, .tag = "[M]78;", .caption = {u"SV1"}},
    {.kind = Kind::Option, .array = "OptionMRegOn", .index = 0, .in = "Frame3", .twips = {960, 285, 735, 255}, .tag = "[M]78;", .caption = {u"SV2"}},
    {.kind = Kind::Label, .array = "Label7", .index = 0, .in = "Frame9", .twips = {2880, 1800, 1020, 255}, .caption = {u"SV1(℃):"}},
    {.kind = Kind::Label, .array = "Label7", .index = 1, .in = "Frame9", .twips = {2880, 2280, 1020, 255}, .caption = {u"SV2(℃):"}},
    // Per-channel boxes: CH1 shown, CH2 hidden at the same place
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 22, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]20;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 23, .in = "Frame9", .twips = {3960, 1680, 855, 375}, .tag = "[D]21;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 26, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]22;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 27, .in = "Frame9", .twips = {3960, 2160, 855, 375}, .tag = "[D]23;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 30, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]26;[Max]1000;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 31, .in = "Frame9", .twips = {6120, 600, 855, 375}, .tag = "[D]27;[Max]1000;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 34, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]28;[Max]3600;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 35, .in = "Frame9", .twips = {7320, 600, 735, 375}, .tag = "[D]29;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 38, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]30;[Max]3600;[Min]0;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 39, .in = "Frame9", .twips = {8400, 600, 735, 375}, .tag = "[D]31;[Max]3600;[Min]0;", .flags = kHidden},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 42, .in = "Frame9", .twips = {9360, 600, 615, 375}, .tag = "[D]32;[Max]60;[Min]1;"},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 43, .in = "Frame9", .twips = {9360, 600, 728, 375}, .tag = "[D]33;[Max]60;[Min]1;", .flags = kHidden},
    {.kind = Kind::Label, .array = "Label13", .index = 0, .in = "Frame9", .twips = {6120, 240, 1080, 255}, .caption = {u"比例(℃)", u"P(℃)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 1, .in = "Frame9", .twips = {7320, 240, 1020, 255}, .caption = {u"积分(S)", u"I(S)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 2, .in = "Frame9", .twips = {8400, 240, 900, 255}, .caption = {u"微分(S)", u"D(S)"}},
    {.kind = Kind::Label, .array = "Label13", .index = 3, .in = "Frame9", .twips = {9360, 240, 780, 255}, .caption = {u"周期(S)", u"T(S)"}},
    // Frame5: alarms and protection
    {.kind = Kind::Frame, .array = "Frame5", .twips = {120, 4680, 4690, 3130}, .caption = {u"报警及保护配置", u"Alarm and protection"}},
    {.kind = Kind::Label, .array = "Label18", .index = 0, .in = "Frame5", .twips = {120, 420, 1995, 255}, .caption = {u"超温保护值(℃)", u"Overtemperature(℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 18, .in = "Frame5", .twips = {2160, 360, 1095, 330}, .tag = "[D]42;[Max]1800;[Min]0;"},
    {.kind = Kind::Frame, .array = "Frame14", .in = "Frame5", .twips = {120, 840, 2890, 730}, .caption = {u"温度告警值(℃)"}},
    {.kind = Kind::Label, .array = "Label11", .index = 0, .in = "Frame14", .twips = {120, 345, 435, 255}, .caption = {u"CH1"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 14, .in = "Frame14", .twips = {600, 310, 610, 310}, .tag = "[D]24;"},
    {.kind = Kind::Label, .array = "Label11", .index = 1, .in = "Frame14", .twips = {1560, 345, 435, 255}, .caption = {u"CH2"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 15, .in = "Frame14", .twips = {2040, 310, 730, 310}, .tag = "[D]25;"},
    {.kind = Kind::Label, .array = "Label19", .index = 0, .in = "Frame5", .twips = {120, 1740, 1995, 255}, .caption = {u"告警滞后(℃)", u"Alarm lag(℃)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 19, .in = "Frame5", .twips = {2160, 1680, 1095, 330}, .tag = "[D]44;[Max]50;[Min]1;"},
    {.kind = Kind::Label, .array = "Label19", .index = 1, .in = "Frame5", .twips = {120, 2220, 1995, 255}, .caption = {u"LBA判别(S)", u"LBA time(S)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 20, .in = "Frame5", .twips = {2160, 2160, 1095, 330}, .tag = "[D]49;[Max]32767;[Min]0;"},
    {.kind = Kind::Label, .array = "Label18", .index = 1, .in = "Frame5", .twips = {120, 2700, 1995, 255}, .caption = {u"看门狗(S)", u"Watchdog(S)"}},
    {.kind = Kind::TextBox, .array = "TextDReg", .index = 11, .in = "Frame5", .twips = {2160, 2640, 1095, 330}, .tag = "[D]56;[Max]32767;[Min]0;"},
    // Frame11: alarm outputs
    {.kind = Kind::Frame, .array = "Frame11", .twips = {4920, 4680, 9140, 3130}, .caption = {u"报警接口配置", u"Alarm Out configuration"}},
    // Sources of ALM1: bits of D50
    {.kind = Kind::Frame, .array = "FrameALMset", .index = 0, .in = "Frame11", .twips = {120, 240, 3375, 2775}},
    {.kind = Kind::Label, .array = "Label9", .index = 27, .in = "FrameALMset", .inIndex = 0, .twips = {120, 200, 1785, 255}, .caption = {u"不受如下条件限制", u"Disable below options"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 29, .in = "FrameALMset", .inIndex = 0, .twips = {1920, 200, 300, 255}, .tag = "[Dx]50,14;"},
    {.kind = Kind::Label, .array = "Label9", .index = 0, .in = "FrameALMset", .inIndex = 0, .twips = {120, 560, 1110, 255}, .caption = {u"系统致命错误", u"Sys error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 0, .in = "FrameALMset", .inIndex = 0, .twips = {1240, 560, 300, 255}, .tag = "[Dx]50,0;"},
    {.kind = Kind::Label, .array = "Label9", .index = 34, .in = "FrameALMset", .inIndex = 0, .twips = {2160, 560, 840, 255}, .caption = {u"通信超时", u"Watchdog"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 46, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 560, 300, 255}, .tag = "[Dx]50,1;"},
    {.kind = Kind::Label, .array = "Label20", .index = 0, .in = "FrameALMset", .inIndex = 0, .twips = {2430, 800, 900, 240}, .caption = {u"In1    In2"}},
    {.kind = Kind::Label, .array = "Label9", .index = 1, .in = "FrameALMset", .inIndex = 0, .twips = {120, 1040, 2340, 255}, .caption = {u"输入传感器断线", u"Temp input error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 1, .in = "FrameALMset", .inIndex = 0, .twips = {2520, 1040, 300, 255}, .tag = "[Dx]50,4;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 2, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 1040, 300, 255}, .tag = "[Dx]50,5;"},
    {.kind = Kind::Label, .array = "Label9", .index = 2, .in = "FrameALMset", .inIndex = 0, .twips = {120, 1400, 2340, 255}, .caption = {u"输入温度达到目标值", u"Temp Input > SV"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 5, .in = "FrameALMset", .inIndex = 0, .twips = {2520, 1400, 300, 255}, .tag = "[Dx]50,6;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 6, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 1400, 300, 255}, .tag = "[Dx]50,7;"},
    {.kind = Kind::Label, .array = "Label9", .index = 3, .in = "FrameALMset", .inIndex = 0, .twips = {120, 1760, 2340, 255}, .caption = {u"输入温度达到告警值", u"Temp Input > Alarm"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 9, .in = "FrameALMset", .inIndex = 0, .twips = {2520, 1760, 300, 255}, .tag = "[Dx]50,8;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 10, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 1760, 300, 255}, .tag = "[Dx]50,9;"},
    {.kind = Kind::Label, .array = "Label9", .index = 4, .in = "FrameALMset", .inIndex = 0, .twips = {120, 2120, 2340, 255}, .caption = {u"输入温度达到超温值", u"Temp Input > Over-temp"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 13, .in = "FrameALMset", .inIndex = 0, .twips = {2520, 2120, 300, 255}, .tag = "[Dx]50,10;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 14, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 2120, 300, 255}, .tag = "[Dx]50,11;"},
    {.kind = Kind::Label, .array = "Label9", .index = 5, .in = "FrameALMset", .inIndex = 0, .twips = {120, 2480, 2340, 255}, .caption = {u"LBA告警", u"LBA Out"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 17, .in = "FrameALMset", .inIndex = 0, .twips = {2520, 2480, 300, 255}, .tag = "[Dx]50,12;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 18, .in = "FrameALMset", .inIndex = 0, .twips = {3000, 2480, 300, 255}, .tag = "[Dx]50,13;"},
    // Sources of ALM2: bits of D51
    {.kind = Kind::Frame, .array = "FrameALMset", .index = 1, .in = "Frame11", .twips = {120, 240, 3375, 2775}, .flags = kHidden},
    {.kind = Kind::Label, .array = "Label9", .index = 26, .in = "FrameALMset", .inIndex = 1, .twips = {120, 200, 1785, 255}, .caption = {u"不受如下条件限制", u"Disable below options"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 26, .in = "FrameALMset", .inIndex = 1, .twips = {1920, 200, 300, 255}, .tag = "[Dx]51,14;"},
    {.kind = Kind::Label, .array = "Label9", .index = 6, .in = "FrameALMset", .inIndex = 1, .twips = {120, 560, 1110, 255}, .caption = {u"系统致命错误", u"Sys error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 41, .in = "FrameALMset", .inIndex = 1, .twips = {1240, 560, 300, 255}, .tag = "[Dx]51,0;"},
    {.kind = Kind::Label, .array = "Label9", .index = 33, .in = "FrameALMset", .inIndex = 1, .twips = {2160, 560, 840, 255}, .caption = {u"通信超时", u"Watchdog"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 42, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 560, 300, 255}, .tag = "[Dx]51,1;"},
    {.kind = Kind::Label, .array = "Label20", .index = 1, .in = "FrameALMset", .inIndex = 1, .twips = {2430, 800, 900, 240}, .caption = {u"In1    In2"}},
    {.kind = Kind::Label, .array = "Label9", .index = 7, .in = "FrameALMset", .inIndex = 1, .twips = {120, 1040, 2340, 255}, .caption = {u"输入传感器断线", u"Temp input error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 40, .in = "FrameALMset", .inIndex = 1, .twips = {2520, 1040, 300, 255}, .tag = "[Dx]51,4;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 39, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 1040, 300, 255}, .tag = "[Dx]51,5;"},
    {.kind = Kind::Label, .array = "Label9", .index = 8, .in = "FrameALMset", .inIndex = 1, .twips = {120, 1400, 2340, 255}, .caption = {u"输入温度达到目标值", u"Temp Input > SV"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 36, .in = "FrameALMset", .inIndex = 1, .twips = {2520, 1400, 300, 255}, .tag = "[Dx]51,6;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 35, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 1400, 300, 255}, .tag = "[Dx]51,7;"},
    {.kind = Kind::Label, .array = "Label9", .index = 9, .in = "FrameALMset", .inIndex = 1, .twips = {120, 1760, 2340, 255}, .caption = {u"输入温度达到告警值", u"Temp Input > Alarm"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 32, .in = "FrameALMset", .inIndex = 1, .twips = {2520, 1760, 300, 255}, .tag = "[Dx]51,8;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 31, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 1760, 300, 255}, .tag = "[Dx]51,9;"},
    {.kind = Kind::Label, .array = "Label9", .index = 10, .in = "FrameALMset", .inIndex = 1, .twips = {120, 2120, 2340, 255}, .caption = {u"输入温度达到超温值", u"Temp Input > Over-temp"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 28, .in = "FrameALMset", .inIndex = 1, .twips = {2520, 2120, 300, 255}, .tag = "[Dx]51,10;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 27, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 2120, 300, 255}, .tag = "[Dx]51,11;"},
    {.kind = Kind::Label, .array = "Label9", .index = 11, .in = "FrameALMset", .inIndex = 1, .twips = {120, 2480, 2340, 255}, .caption = {u"LBA告警", u"LBA Out"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 24, .in = "FrameALMset", .inIndex = 1, .twips = {2520, 2480, 300, 255}, .tag = "[Dx]51,12;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 23, .in = "FrameALMset", .inIndex = 1, .twips = {3000, 2480, 300, 255}, .tag = "[Dx]51,13;"},
    // Sources of ALM3: bits of D52
    {.kind = Kind::Frame, .array = "FrameALMset", .index = 2, .in = "Frame11", .twips = {120, 240, 3375, 2775}, .flags = kHidden},
    {.kind = Kind::Label, .array = "Label9", .index = 25, .in = "FrameALMset", .inIndex = 2, .twips = {120, 200, 1785, 255}, .caption = {u"不受如下条件限制", u"Disable below options"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 25, .in = "FrameALMset", .inIndex = 2, .twips = {1920, 200, 300, 255}, .tag = "[Dx]52,14;"},
    {.kind = Kind::Label, .array = "Label9", .index = 12, .in = "FrameALMset", .inIndex = 2, .twips = {120, 560, 1110, 255}, .caption = {u"系统致命错误", u"Sys error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 62, .in = "FrameALMset", .inIndex = 2, .twips = {1240, 560, 300, 255}, .tag = "[Dx]52,0;"},
    {.kind = Kind::Label, .array = "Label9", .index = 35, .in = "FrameALMset", .inIndex = 2, .twips = {2160, 560, 840, 255}, .caption = {u"通信超时", u"Watchdog"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 43, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 560, 300, 255}, .tag = "[Dx]52,1;"},
    {.kind = Kind::Label, .array = "Label20", .index = 2, .in = "FrameALMset", .inIndex = 2, .twips = {2430, 800, 900, 240}, .caption = {u"In1    In2"}},
    {.kind = Kind::Label, .array = "Label9", .index = 13, .in = "FrameALMset", .inIndex = 2, .twips = {120, 1040, 2340, 255}, .caption = {u"输入传感器断线", u"Temp input error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 61, .in = "FrameALMset", .inIndex = 2, .twips = {2520, 1040, 300, 255}, .tag = "[Dx]52,4;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 60, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 1040, 300, 255}, .tag = "[Dx]52,5;"},
    {.kind = Kind::Label, .array = "Label9", .index = 14, .in = "FrameALMset", .inIndex = 2, .twips = {120, 1400, 2340, 255}, .caption = {u"输入温度达到目标值", u"Temp Input > SV"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 57, .in = "FrameALMset", .inIndex = 2, .twips = {2520, 1400, 300, 255}, .tag = "[Dx]52,6;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 56, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 1400, 300, 255}, .tag = "[Dx]52,7;"},
    {.kind = Kind::Label, .array = "Label9", .index = 15, .in = "FrameALMset", .inIndex = 2, .twips = {120, 1760, 2340, 255}, .caption = {u"输入温度达到告警值", u"Temp Input > Alarm"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 53, .in = "FrameALMset", .inIndex = 2, .twips = {2520, 1760, 300, 255}, .tag = "[Dx]52,8;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 52, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 1760, 300, 255}, .tag = "[Dx]52,9;"},
    {.kind = Kind::Label, .array = "Label9", .index = 16, .in = "FrameALMset", .inIndex = 2, .twips = {120, 2120, 2340, 255}, .caption = {u"输入温度达到超温值", u"Temp Input > Over-temp"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 49, .in = "FrameALMset", .inIndex = 2, .twips = {2520, 2120, 300, 255}, .tag = "[Dx]52,10;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 48, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 2120, 300, 255}, .tag = "[Dx]52,11;"},
    {.kind = Kind::Label, .array = "Label9", .index = 17, .in = "FrameALMset", .inIndex = 2, .twips = {120, 2480, 2340, 255}, .caption = {u"LBA告警", u"LBA Out"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 45, .in = "FrameALMset", .inIndex = 2, .twips = {2520, 2480, 300, 255}, .tag = "[Dx]52,12;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 44, .in = "FrameALMset", .inIndex = 2, .twips = {3000, 2480, 300, 255}, .tag = "[Dx]52,13;"},
    // Sources of ALM4: bits of D53
    {.kind = Kind::Frame, .array = "FrameALMset", .index = 3, .in = "Frame11", .twips = {120, 240, 3375, 2775}, .flags = kHidden},
    {.kind = Kind::Label, .array = "Label9", .index = 24, .in = "FrameALMset", .inIndex = 3, .twips = {120, 200, 1785, 255}, .caption = {u"不受如下条件限制", u"Disable below options"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 22, .in = "FrameALMset", .inIndex = 3, .twips = {1920, 200, 300, 255}, .tag = "[Dx]53,14;"},
    {.kind = Kind::Label, .array = "Label9", .index = 18, .in = "FrameALMset", .inIndex = 3, .twips = {120, 560, 1110, 255}, .caption = {u"系统致命错误", u"Sys error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 21, .in = "FrameALMset", .inIndex = 3, .twips = {1240, 560, 300, 255}, .tag = "[Dx]53,0;"},
    {.kind = Kind::Label, .array = "Label9", .index = 32, .in = "FrameALMset", .inIndex = 3, .twips = {2160, 560, 840, 255}, .caption = {u"通信超时", u"Watchdog"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 38, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 560, 300, 255}, .tag = "[Dx]53,1;"},
    {.kind = Kind::Label, .array = "Label20", .index = 3, .in = "FrameALMset", .inIndex = 3, .twips = {2430, 800, 900, 240}, .caption = {u"In1    In2"}},
    {.kind = Kind::Label, .array = "Label9", .index = 19, .in = "FrameALMset", .inIndex = 3, .twips = {120, 1040, 2340, 255}, .caption = {u"输入传感器断线", u"Temp input error"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 20, .in = "FrameALMset", .inIndex = 3, .twips = {2520, 1040, 300, 255}, .tag = "[Dx]53,4;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 19, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 1040, 300, 255}, .tag = "[Dx]53,5;"},
    {.kind = Kind::Label, .array = "Label9", .index = 20, .in = "FrameALMset", .inIndex = 3, .twips = {120, 1400, 2340, 255}, .caption = {u"输入温度达到目标值", u"Temp Input > SV"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 16, .in = "FrameALMset", .inIndex = 3, .twips = {2520, 1400, 300, 255}, .tag = "[Dx]53,6;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 15, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 1400, 300, 255}, .tag = "[Dx]53,7;"},
    {.kind = Kind::Label, .array = "Label9", .index = 21, .in = "FrameALMset", .inIndex = 3, .twips = {120, 1760, 2340, 255}, .caption = {u"输入温度达到告警值", u"Temp Input > Alarm"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 12, .in = "FrameALMset", .inIndex = 3, .twips = {2520, 1760, 300, 255}, .tag = "[Dx]53,8;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 11, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 1760, 300, 255}, .tag = "[Dx]53,9;"},
    {.kind = Kind::Label, .array = "Label9", .index = 22, .in = "FrameALMset", .inIndex = 3, .twips = {120, 2120, 2340, 255}, .caption = {u"输入温度达到超温值", u"Temp Input > Over-temp"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 8, .in = "FrameALMset", .inIndex = 3, .twips = {2520, 2120, 300, 255}, .tag = "[Dx]53,10;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 7, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 2120, 300, 255}, .tag = "[Dx]53,11;"},
    {.kind = Kind::Label, .array = "Label9", .index = 23, .in = "FrameALMset", .inIndex = 3, .twips = {120, 2480, 2340, 255}, .caption = {u"LBA告警", u"LBA Out"}},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 4, .in = "FrameALMset", .inIndex = 3, .twips = {2520, 2480, 300, 255}, .tag = "[Dx]53,12;"},
    {.kind = Kind::CheckBox, .array = "CheckDx", .index = 3, .in = "FrameALMset", .inIndex = 3, .twips = {3000, 2480, 300, 255}, .tag = "[Dx]53,13;"},
    {.kind = Kind::Button, .array = "CommandALM", .index = 0, .in = "Frame11", .twips = {3840, 1920, 735, 495}, .caption = {u"ALM1"}},
    {.kind = Kind::Button, .array = "CommandALM", .index = 1, .in = "Frame11", .twips = {4800, 1920, 735, 495}, .caption = {u"ALM2"}},
    {.kind = Kind::Button, .array = "CommandALM", .index = 2, .in = "Frame11", .twips = {5760, 1920, 735, 495}, .caption = {u"ALM3"}},
    {.kind = Kind::Button, .array = "CommandALM", .index = 3, .in = "Frame11", .twips = {6720, 1920, 735, 495}, .caption = {u"ALM4"}},
};

// On top of the rest: the download progress and the command buttons.
constexpr DesignRow kV3238Tail[] = {
    // Download progress
    {.kind = Kind::Frame, .array = "Frame10", .twips = {3120, 3960, 8410, 1210}, .flags = kHidden | kNoBorder},
    {.kind = Kind::Progress, .array = "ProgressBar1", .in = "Frame10", .twips = {120, 360, 8170, 495}},
    // Command buttons
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 2, .twips = {120, 7920, 1450, 735}, .caption = {u"打开", u"Open"}, .picture = "IconOpen"},
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 0, .twips = {1680, 7920, 1570, 735}, .caption = {u"保存", u"Save"}, .picture = "IconSave"},
    {.kind = Kind::Button, .array = "CommandSaveDown", .index = 1, .twips = {3360, 7920, 1460, 735}, .caption = {u"下载", u"Download"}, .picture = "IconDownload"},
    {.kind = Kind::Button, .array = "CommandExit", .twips = {12720, 7920, 1335, 735}, .caption = {u"返回", u"return"}, .picture = "IconExit"},
};
// clang-format on

// The selected channel's control output, on Frame9 beside the set points.
constexpr OutputDiagramPlace kFrameOut{
    .frame = "Frame_Out",
    .in = "Frame9",
    .left = 4920,
    .top = 960,
    .side = OutputSide::Control,
    .enableTag = "[M]64;",
    .changeOverTag = "[M]66;",
    .extStartTag = "[M]42;",
    .enableLabel = 1,
    .changeOverLabel = 2,
    .extStartLabel = 3,
    .numberLabel = 5,
    .diagram = 0,
};

// The selected alarm output, on the window over the upper right part of Frame11.
constexpr OutputDiagramPlace kFrameAlmOut{
    .frame = "Frame_ALM_Out",
    .left = 8760,
    .top = 4800,
    .side = OutputSide::Alarm,
    .enableTag = "[M]68;",
    .changeOverTag = "[M]72;",
    .extStartTag = "[M]44;",
    .enableLabel = 5,
    .changeOverLabel = 4,
    .extStartLabel = 0,
    .numberLabel = 6,
    .diagram = 1,
    .opaque = true,
};

// The joined order is the stacking order, since a control listed later lies above the ones before
// it. The main rows come first, then the control diagram (its frame is inside Frame9, which the
// main rows have already declared), then the alarm diagram, and then the tail. The alarm diagram
// has no container and sits on the window at 8760, 4800. Frame11 spans 4920..14060 across and
// 4680..7810 down, so the diagram falls in its upper right. It covers that part of the frame only
// because it follows the main rows. The tail goes last so that the progress frame covers
// everything.
constexpr auto kV3238All = JoinRows(std::to_array(kV3238Rows), OutputDiagramRows(kFrameOut),
                                    OutputDiagramRows(kFrameAlmOut), std::to_array(kV3238Tail));

// This check runs at compile time over every joined row, including the rows generated for both
// diagrams. A malformed Tag in any control therefore stops the build instead of surfacing when the
// window loads. The diagram tags, such as "[M]64;" and "[M]72;", pass through the same check as
// the hand-written rows.
static_assert(AllTagsWellFormed(kV3238All));

// The client area is 14112 by 8712 twips. At 15 twips per pixel, the usual 96-dpi scale, that is
// about 941 by 581 pixels. The widest rows end just inside it: Frame11 ends at 4920 + 9140 =
// 14060, Frame8 and Frame9 at 14050, and CommandExit at 12720 + 1335 = 14055. The command buttons
// end lowest, at 7920 + 735 = 8655. A control moved right or down by more than about 50 twips
// would cross the edge.
constexpr PanelDesign kV3238{
    .name = "V3238",
    .client = {0, 0, 14112, 8712},
    .caption = {u"V3238"},
    .rows = kV3238All,
};

// This table gives the number of members in each control family, not its highest index plus one.
// For example, CheckMReg lists 18 while its indices run from 0 to 21, with 15, 16, 19 and 20
// unused. CheckDx lists 52 (13 checkboxes in each of the four source frames) while its indices run
// from 0 to 62. The Image_ families and both CommBox families appear in neither kV3238Rows nor
// kV3238Tail, so they come from the two diagram places. KwSetCHsel 2 and CommandALM 4 match the
// panel's channel and alarm-output counts. Labels, plain frames and the progress bar are not
// listed.
constexpr FamilyCount kV3238Counts[] = {
    {"TextDReg", 30},
    {"CheckMReg", 18},
    {"CheckDx", 52},
    {"ComboxD", 3},
    {"ComboxDInType", 1},
    {"OptionMRegOn", 1},
    {"OptionMRegOff", 1},
    {"Image_k1Out_ON", 1},
    {"Image_k1Out_OFF", 1},
    {"Image_Sel_ON", 1},
    {"Image_Sel_OFF", 1},
    {"Image_k2Out_ON", 1},
    {"Image_k2Out_OFF", 1},
    {"Image_ALM_k1Out_ON", 1},
    {"Image_ALM_k1Out_OFF", 1},
    {"Image_ALM_Sel_ON", 1},
    {"Image_ALM_Sel_OFF", 1},
    {"Image_ALM_k2Out_ON", 1},
    {"Image_ALM_k2Out_OFF", 1},
    {"PID_MRegCommBox", 3},
    {"ALM_MRegCommBox", 3},
    {"FrameALMset", 4},
    {"CommandALM", 4},
    {"KwSetCHsel", 2},
    {"CommandAT", 2},
    {"CommandSaveDown", 3},
};

} // namespace

// This returns a reference to a constexpr object at namespace scope, so every call gets the same
// design, valid for the whole program. The V3238 constructor passes it to DiagramPanel together
// with the coil range 64..75. That range covers the diagram tags M64, M66, M68 and M72, but not
// the external-start coils M42 and M44.
const PanelDesign& V3238Design() {
    return kV3238;
}

// The span views the static table of 26 entries, so callers may keep it for the program's life
// without copying. Its order is the table's order, not the order in which the families appear in
// the design rows.
std::span<const FamilyCount> V3238FamilyCounts() {
    return kV3238Counts;
}

} // namespace ktrf

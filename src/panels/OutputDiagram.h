#pragma once

// The output switch diagram as design rows: one frame drawing the path from a source through
// the output-enable contact, the change-over and the external-start contact to the terminal,
// with the pictures bound to their coils and the click areas that switch them. The V3238
// window has two of these (control and alarm output), the V3165 window one; all are generated
// here so that they look and behave alike. The pictures are drawn in OutputDrawings.cpp.

#include "panels/DesignRow.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace ktrf {

// The diagram's frame is 5175 x 1575 twips.
inline constexpr TwipRect kOutputDiagramSize{0, 0, 5175, 1575};

enum class OutputSide : std::uint8_t {
    Control, // Image_k1Out_*, Image_Sel_*, Image_k2Out_*, PID_MRegCommBox; offset PIDChSel
    Alarm,   // Image_ALM_*, ALM_MRegCommBox; offset ALMChSel
};

struct OutputDiagramPlace {
    std::string_view frame{}; // "Frame_Out", "Frame_ALM_Out"
    std::string_view in{};    // the frame's container, empty for the window
    int inIndex = -1;
    int left = 0; // the frame's position in its container
    int top = 0;
    OutputSide side = OutputSide::Control;
    // Tags of the channel-1 coils ("[M]64;"), shared by each switch's pictures and click area.
    std::string_view enableTag{};
    std::string_view changeOverTag{};
    std::string_view extStartTag{};
    // Indices of the captions in the Label12 array, and of the number label in Label16
    // (-1: a single Label16).
    int enableLabel = 1;
    int changeOverLabel = 2;
    int extStartLabel = 3;
    int numberLabel = -1;
    // Index of the diagram's unbound parts ("OutputSource", "OutputTerminal"), one per diagram.
    int diagram = 0;
    // A diagram laid over another frame's border paints its ground, so the border does not
    // run through the drawing. One inside its own frame stays clear, so that the boxes it
    // touches keep their edges.
    bool opaque = false;
};

inline constexpr std::size_t kOutputDiagramRows = 16;

// The frame first (hidden until the panel has read its module twice), then the pictures,
// the captions over them and the click areas on top, so that the areas take the clicks.
constexpr std::array<DesignRow, kOutputDiagramRows> OutputDiagramRows(const OutputDiagramPlace& s) {
    const bool control = s.side == OutputSide::Control;
    const std::string_view f = s.frame;
    const TwipRect contact{1000, 550, 640, 640};
    const TwipRect changeOver{1640, 240, 1280, 1280};
    const TwipRect extStart{2920, 240, 1280, 1280};
    const std::string_view area = control ? "PID_MRegCommBox" : "ALM_MRegCommBox";
    return {{
        {.kind = Kind::Frame,
         .array = f,
         .in = s.in,
         .inIndex = s.inIndex,
         .twips = {s.left, s.top, kOutputDiagramSize.width, kOutputDiagramSize.height},
         .flags = static_cast<std::uint16_t>(kHidden | (s.opaque ? kOpaque : 0))},
        {.kind = Kind::Picture,
         .array = "OutputSource",
         .index = s.diagram,
         .in = f,
         .twips = {120, 550, 880, 640},
         .picture = control ? "VSourcePID" : "VSourceALM"},
        {.kind = Kind::Picture,
         .array = control ? "Image_k1Out_ON" : "Image_ALM_k1Out_ON",
         .index = 0,
         .in = f,
         .twips = contact,
         .tag = s.enableTag,
         .picture = "VContactClosed"},
        {.kind = Kind::Picture,
         .array = control ? "Image_k1Out_OFF" : "Image_ALM_k1Out_OFF",
         .index = 0,
         .in = f,
         .twips = contact,
         .tag = s.enableTag,
         .flags = kHidden,
         .picture = "VContactOpen"},
        {.kind = Kind::Picture,
         .array = control ? "Image_Sel_ON" : "Image_ALM_Sel_ON",
         .index = 0,
         .in = f,
         .twips = changeOver,
         .tag = s.changeOverTag,
         .picture = "VChangeOverUpper"},
        {.kind = Kind::Picture,
         .array = control ? "Image_Sel_OFF" : "Image_ALM_Sel_OFF",
         .index = 0,
         .in = f,
         .twips = changeOver,
         .tag = s.changeOverTag,
         .flags = kHidden,
         .picture = "VChangeOverLower"},
        {.kind = Kind::Picture,
         .array = control ? "Image_k2Out_ON" : "Image_ALM_k2Out_ON",
         .index = 0,
         .in = f,
         .twips = extStart,
         .tag = s.extStartTag,
         .picture = "VExtStartClosed"},
        {.kind = Kind::Picture,
         .array = control ? "Image_k2Out_OFF" : "Image_ALM_k2Out_OFF",
         .index = 0,
         .in = f,
         .twips = extStart,
         .tag = s.extStartTag,
         .flags = kHidden,
         .picture = "VExtStartOpen"},
        {.kind = Kind::Label,
         .array = "Label12",
         .index = s.enableLabel,
         .in = f,
         .twips = {960, 1080, 840, 255},
         .caption = {u"输出使能", u"Enable"}},
        {.kind = Kind::Label,
         .array = "Label12",
         .index = s.changeOverLabel,
         .in = f,
         .twips = {2040, 140, 900, 255},
         .caption = {u"内外控", u"Ex/Inside"}},
        {.kind = Kind::Label,
         .array = "Label12",
         .index = s.extStartLabel,
         .in = f,
         .twips = {3000, 140, 2160, 255},
         .caption = {u"外控启动(掉电不保持)", u"Ex Start(Power off reset)"}},
        {.kind = Kind::Label,
         .array = "OutputTerminal",
         .index = s.diagram,
         .in = f,
         .twips = {4200, 440, 600, 255},
         .caption = {u"OUT", u"OUT"}},
        {.kind = Kind::Label,
         .array = "Label16",
         .index = s.numberLabel,
         .in = f,
         .twips = {4560, 1200, 600, 255},
         .caption = {u"CH1", u"CH1"}},
        {.kind = Kind::ClickArea,
         .array = area,
         .index = 0,
         .in = f,
         .twips = {1080, 600, 488, 488},
         .tag = s.enableTag,
         .tip = {u"输出使能: 点击切换", u"Output enable: click to switch"}},
        {.kind = Kind::ClickArea,
         .array = area,
         .index = 1,
         .in = f,
         .twips = {1920, 360, 728, 1088},
         .tag = s.changeOverTag,
         .tip = {u"内外控: 点击切换", u"Internal/external control: click to switch"}},
        {.kind = Kind::ClickArea,
         .array = area,
         .index = 2,
         .in = f,
         .twips = {control ? 2980 : 3000, 320, 488, 488},
         .tag = s.extStartTag,
         .tip = {u"外控启动: 点击切换", u"External start: click to switch"}},
    }};
}

// Joins row tables into one, in order (a window's own rows, then its diagrams).
template <std::size_t... N>
constexpr std::array<DesignRow, (N + ... + 0)> JoinRows(const std::array<DesignRow, N>&... parts) {
    std::array<DesignRow, (N + ... + 0)> all{};
    std::size_t at = 0;
    (([&] {
         for (const DesignRow& row : parts) {
             all[at++] = row;
         }
     }()),
     ...);
    return all;
}

} // namespace ktrf

#pragma once

// A parameter window is declared as data: one row per control, in the window's control order.
// One builder turns a table into widgets, and the Tag binding works from the same rows, so no
// window is written widget by widget.

#include <cstdint>
#include <span>
#include <string_view>

namespace ktrf {

enum class Kind : std::uint8_t {
    Frame,     // group box; with a caption drawn as its title, kNoBorder for a bare (and
               // always opaque) container
    Label,     // static text
    TextBox,   // line edit
    CheckBox,  // check box
    Option,    // option (radio) button; the options of one container are exclusive
    List,      // drop-down list without typing; fixed entries in `items`
    Picture,   // a drawing of ours, named by `picture`
    ClickArea, // transparent area over a picture that takes clicks; `tip` is its tool tip
    Button,    // command button
    Progress,  // progress bar
    Line,      // straight line; `twips` holds x1, y1, x2, y2 instead of a rectangle
};

// Left, top, width, height in twips, relative to the container.
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A caption in both languages; an empty English text means the Chinese one is used.
struct Caption {
    std::u16string_view zh{};
    std::u16string_view en{};
};

enum DesignFlag : std::uint16_t {
    kHidden = 1 << 0,       // not visible at design
    kDisabled = 1 << 1,     // not enabled at design
    kReadOnlyLook = 1 << 2, // live value: disabled, light yellow ground (RGB 255, 255, 128)
    kNoBorder = 1 << 3,     // frame drawn without border or title
    kYellowGround = 1 << 4, // light yellow ground without being read-only (number labels)
    kCentered = 1 << 5,     // caption centred (labels)
    kOpaque = 1 << 6,       // frame paints its ground: what lies under it does not show through
};

struct DesignRow {
    Kind kind = Kind::Label;
    // Control array name ("TextDReg", "FrameOut") or the single control's name ("Frame1").
    std::string_view array{};
    // Index in the control array; -1 for a control that is not part of an array.
    int index = -1;
    // Container: empty for the window itself, else the container's array name and index.
    std::string_view in{};
    int inIndex = -1;
    TwipRect twips{};
    std::string_view tag{};
    Caption caption{};
    Caption tip{};
    std::uint16_t flags = 0;
    // Fixed list entries, separated by '\n' (lists filled at run time leave it empty).
    std::u16string_view items{};
    // Name of the drawing a Picture row shows (for example "K4210Background", "OpenContact").
    std::string_view picture{};
};

// A whole window: client size in twips, its design caption and its rows.
struct PanelDesign {
    std::string_view name{};
    TwipRect client{};
    Caption caption{};
    std::span<const DesignRow> rows{};
};

// The key item every control of a bound family must carry, or empty for an unbound array.
constexpr std::string_view FamilyKey(std::string_view array) {
    if (array == "TextDReg" || array == "ComboxD" || array == "ComboxDInType") {
        return "[D]";
    }
    if (array == "CheckDx") {
        return "[Dx]";
    }
    if (array == "CheckMReg" || array == "ImageMReg" || array == "OptionMRegOn" ||
        array == "OptionMRegOff" || array == "PID_MRegCommBox" || array == "ALM_MRegCommBox") {
        return "[M]";
    }
    for (std::string_view family :
         {"Image_k1Out_ON", "Image_Sel_ON", "Image_k2Out_ON", "Image_k1Out_OFF", "Image_Sel_OFF",
          "Image_k2Out_OFF", "Image_ALM_k1Out_ON", "Image_ALM_Sel_ON", "Image_ALM_k2Out_ON",
          "Image_ALM_k1Out_OFF", "Image_ALM_Sel_OFF", "Image_ALM_k2Out_OFF"}) {
        if (array == family) {
            return "[M]";
        }
    }
    return {};
}

// A Tag item whose key is present and closed by ";" (the lookup rule of the binding).
constexpr bool HasTagItem(std::string_view tag, std::string_view key) {
    const auto at = tag.find(key);
    return at != std::string_view::npos && tag.find(';', at + key.size()) != std::string_view::npos;
}

// Every row of a bound family carries its family's key: checked at compile time for each
// table, so a typo in design data fails the build instead of ending the program.
constexpr bool AllTagsWellFormed(std::span<const DesignRow> rows) {
    for (const DesignRow& row : rows) {
        const std::string_view key = FamilyKey(row.array);
        if (!key.empty() && !HasTagItem(row.tag, key)) {
            return false;
        }
    }
    return true;
}

} // namespace ktrf

// What must hold for every window's design data: every Tag parses, every control sits in a
// container declared before it and inside it, every bound family has its control kind, and
// no two setting controls write the same register, coil or bit (the option pair counts as
// one). Run over the small test window and every registered real window.

#include "TestDesign.h"
#include "panels/PanelDesigns.h"
#include "panels/PanelForm.h"
#include "panels/PanelTag.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace ktrf {
namespace {

Kind KindOf(Family family) {
    // Each bound family has one control kind. Every family not listed, ImageMReg for one, must be
    // a Picture.
    switch (family) {
    case Family::TextDReg:
        return Kind::TextBox;
    case Family::CheckMReg:
    case Family::CheckDx:
        return Kind::CheckBox;
    case Family::OptionMRegOn:
    case Family::OptionMRegOff:
        return Kind::Option;
    case Family::ComboxD:
    case Family::ComboxDInType:
        return Kind::List;
    case Family::ClickArea:
        return Kind::ClickArea;
    default:
        return Kind::Picture;
    }
}

std::string Name(const DesignRow& row) {
    // This gives "array(index)". Unarrayed rows show their index as given, as in "Label1(-1)".
    return std::string(row.array) + "(" + std::to_string(row.index) + ")";
}

bool Int16Item(std::string_view tag, std::string_view key) {
    const std::string_view value = GetTagItem(key, tag);
    // An absent item passes. The key is sought anywhere in the tag, and a present one must parse
    // as a number in the 16-bit range.
    if (tag.find(key) == std::string_view::npos) {
        return true;
    }
    const auto n = TagNumber(value);
    return n && *n >= -32768 && *n <= 32767;
}

std::vector<std::string> DesignProblems(const PanelDesign& design,
                                        std::span<const FamilyCount> expected = {}) {
    // Rows are checked in order, and each message reads "design array(index): what".
    std::vector<std::string> problems;
    const auto fail = [&](const DesignRow& row, const std::string& what) {
        problems.push_back(std::string(design.name) + " " + Name(row) + ": " + what);
    };
    // Rows enter declared only as they are walked, so a container is found only if it was declared
    // earlier.
    std::map<std::pair<std::string_view, int>, const DesignRow*> declared;
    // Each target maps to the first control that wrote it.
    std::map<std::string, std::string> written; // "D20", "D50.3", "M64" -> control
    std::map<std::string_view, int> counts;

    for (const DesignRow& row : design.rows) {
        // A duplicate row is reported but still checked like any other.
        if (!declared.emplace(std::pair{row.array, row.index}, &row).second) {
            fail(row, "declared twice");
        }
        ++counts[row.array];

        // Inside its container (the window's client area for none).
        TwipRect box = design.client;
        if (!row.in.empty()) {
            const auto it = declared.find({row.in, row.inIndex});
            // A row that names itself as its container also counts as undeclared. The remaining
            // checks are skipped because there is no box to measure against.
            if (it == declared.end() || it->second == &row) {
                fail(row, "container not declared before it");
                continue;
            }
            if (it->second->kind != Kind::Frame) {
                fail(row, "container is no frame");
            }
            // A child's twips are measured against the container's width and height, so they are
            // in the container's coordinates. For example, TextDReg(0) in the faulty set has left
            // 500 + width 600 = 1100 > 1000 and is outside.
            box = it->second->twips;
        }
        const TwipRect& t = row.twips;
        // For a line, width and height are checked like a second point: both ends must lie in the
        // box, and a zero size is allowed. Any other control needs a positive size and must fit
        // wholly.
        const bool inside = row.kind == Kind::Line
                                ? t.left >= 0 && t.top >= 0 && t.width >= 0 && t.height >= 0 &&
                                      std::max(t.left, t.width) <= box.width &&
                                      std::max(t.top, t.height) <= box.height
                                : t.left >= 0 && t.top >= 0 && t.width > 0 && t.height > 0 &&
                                      t.left + t.width <= box.width &&
                                      t.top + t.height <= box.height;
        if (!inside) {
            fail(row, "outside its container");
        }

        const Family family = FamilyOf(row.array);
        const std::string_view key = FamilyKey(row.array);
        // An unbound control gets no tag or write checks.
        if (family == Family::None) {
            continue;
        }
        if (row.kind != KindOf(family)) {
            fail(row, "wrong control kind for its family");
        }
        if (row.index < 0) {
            fail(row, "bound control outside a control array");
        }
        const ParsedTag tag = ParseTag(row.tag, key);
        if (!tag.wellFormed) {
            fail(row, "malformed Tag " + std::string(row.tag));
            // A malformed tag skips the item and write checks.
            continue;
        }
        for (std::string_view item : {"[Max]", "[Min]", "[Dot]"}) {
            if (!Int16Item(row.tag, item)) {
                fail(row, std::string(item) + " is no 16-bit number");
            }
        }
        const auto max = TagNumber(GetTagItem("[Max]", row.tag));
        const auto min = TagNumber(GetTagItem("[Min]", row.tag));
        // The order check applies only when both items parse.
        if (max && min && *min > *max) {
            fail(row, "[Min] above [Max]");
        }
        // A read-only control writes nothing, so it claims no targets.
        if (tag.readOnly) {
            continue;
        }
        std::vector<std::string> targets;
        switch (family) {
        case Family::TextDReg:
        case Family::ComboxD:
        case Family::ComboxDInType:
            // A whole-register control claims "D<n>" and all sixteen "D<n>.<b>", so any bit box on
            // the same register clashes with it.
            targets.push_back("D" + std::to_string(tag.address));
            for (int b = 0; b < 16; ++b) {
                targets.push_back("D" + std::to_string(tag.address) + "." + std::to_string(b));
            }
            break;
        case Family::CheckDx:
            // A bit box claims the whole register and its one bit.
            targets.push_back("D" + std::to_string(tag.address));
            targets.push_back("D" + std::to_string(tag.address) + "." + std::to_string(tag.bit));
            break;
        case Family::CheckMReg:
        case Family::ImageMReg:
        case Family::OptionMRegOn:
            targets.push_back("M" + std::to_string(tag.address));
            break;
        // The off option claims nothing. It must match the same-index OptionMRegOn in coil and
        // container, so the pair writes its coil once. For example, [M]77 against [M]78 is "not
        // paired".
        case Family::OptionMRegOff: {
            // Handled as one with its OptionMRegOn: same coil, same container.
            const auto on = std::find_if(design.rows.begin(), design.rows.end(), [&](auto& r) {
                return r.array == "OptionMRegOn" && r.index == row.index;
            });
            if (on == design.rows.end()) {
                fail(row, "without its OptionMRegOn");
            } else if (ParseTag(on->tag, "[M]").address != tag.address || on->in != row.in ||
                       on->inIndex != row.inIndex) {
                fail(row, "not paired with its OptionMRegOn");
            }
            break;
        }
        default:
            break; // output pictures and click areas are never collected
        }
        // A whole register conflicts with its bits, a bit with the whole register; two bit
        // boxes of one register conflict only on the same bit.
        for (std::size_t i = 0; i < targets.size(); ++i) {
            // A bit box's whole-register target may already be held by another bit box. For
            // example, [Dx]50,3 and [Dx]50,4 share D50, but a second [Dx]50,4 clashes on D50.4.
            const bool shared = family == Family::CheckDx && i == 0;
            const auto it = written.find(targets[i]);
            if (it != written.end() && !(shared && it->second.starts_with("CheckDx"))) {
                fail(row, "writes " + targets[i] + " like " + it->second);
                // Only the first clash of a row is reported.
                break;
            }
        }
        for (const std::string& target : targets) {
            // emplace keeps an existing entry, so later clashes name the first writer.
            written.emplace(target, Name(row));
        }
    }
    for (const FamilyCount& count : expected) {
        // counts[] gives zero for an array with no rows, so a missing family reports "0 controls".
        if (counts[count.array] != count.count) {
            problems.push_back(std::string(design.name) + ": " + std::string(count.array) + " " +
                               std::to_string(counts[count.array]) + " controls, expected " +
                               std::to_string(count.count));
        }
    }
    return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) {
        all += line + "\n";
    }
    return all;
}

TEST(DesignData, EveryRegisteredWindowHolds) {
    // Joined puts all of a window's problems into one failure message.
    EXPECT_EQ(Joined(DesignProblems(testdesign::kDesign)), "");
    for (const RegisteredDesign& registered : AllPanelDesigns()) {
        ASSERT_NE(registered.design, nullptr);
        EXPECT_EQ(Joined(DesignProblems(*registered.design, registered.expectedCounts)), "");
    }
}

// The checks themselves catch what they are for.
constexpr std::array kFaultyRows{
    DesignRow{.kind = Kind::Frame, .array = "Frame1", .twips = {0, 0, 1000, 1000}},
    DesignRow{.kind = Kind::TextBox,
              .array = "TextDReg",
              .index = 0,
              .in = "Frame1",
              .twips = {500, 0, 600, 300},
              .tag = "[D]20;"},
    DesignRow{.kind = Kind::TextBox,
              .array = "TextDReg",
              .index = 1,
              .twips = {0, 0, 10, 10},
              .tag = "[D]20;[Max]1;[Min]5;"},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckDx",
              .index = 0,
              .twips = {0, 0, 10, 10},
              .tag = "[Dx]20,3;"},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckDx",
              .index = 1,
              .twips = {0, 0, 10, 10},
              .tag = "[Dx]50,3;"},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckDx",
              .index = 2,
              .twips = {0, 0, 10, 10},
              .tag = "[Dx]50,4;"},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckDx",
              .index = 3,
              .twips = {0, 0, 10, 10},
              .tag = "[Dx]50,4;"},
    DesignRow{.kind = Kind::TextBox,
              .array = "CheckMReg",
              .index = 0,
              .twips = {0, 0, 10, 10},
              .tag = "[M]64;"},
    DesignRow{.kind = Kind::Option,
              .array = "OptionMRegOn",
              .index = 0,
              .twips = {0, 0, 10, 10},
              .tag = "[M]78;"},
    DesignRow{.kind = Kind::Option,
              .array = "OptionMRegOff",
              .index = 0,
              .twips = {0, 0, 10, 10},
              .tag = "[M]77;"},
    DesignRow{.kind = Kind::Label, .array = "Label1", .in = "Frame9", .twips = {0, 0, 10, 10}},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckMReg",
              .index = 1,
              .twips = {0, 0, 10, 10},
              .tag = "[M]65;[OR];"},
    DesignRow{.kind = Kind::CheckBox,
              .array = "CheckMReg",
              .index = 1,
              .twips = {0, 0, 10, 10},
              .tag = "[M]66;"},
};
// The 2000 × 2000 client area holds every unframed faulty row.
constexpr PanelDesign kFaulty{.name = "Faulty", .client = {0, 0, 2000, 2000}, .rows = kFaultyRows};

TEST(DesignData, ChecksCatchTheirFaults) {
    // TextDReg matches its two rows. CheckDx expects five but has four, which gives the last
    // message.
    const FamilyCount counts[] = {{"TextDReg", 2}, {"CheckDx", 5}};
    // The messages are in row order. CheckDx(0) clashes on D20 because its holder is a TextDReg,
    // not a bit box. Label1 stops at its undeclared container. Only the second CheckMReg(1) is the
    // duplicate.
    const std::vector<std::string> expected{
        "Faulty TextDReg(0): outside its container",
        "Faulty TextDReg(1): [Min] above [Max]",
        "Faulty TextDReg(1): writes D20 like TextDReg(0)",
        "Faulty CheckDx(0): writes D20 like TextDReg(0)",
        "Faulty CheckDx(3): writes D50.4 like CheckDx(2)",
        "Faulty CheckMReg(0): wrong control kind for its family",
        "Faulty OptionMRegOff(0): not paired with its OptionMRegOn",
        "Faulty Label1(-1): container not declared before it",
        "Faulty CheckMReg(1): declared twice",
        "Faulty: CheckDx 4 controls, expected 5",
    };
    EXPECT_EQ(Joined(DesignProblems(kFaulty, counts)), Joined(expected));
}

} // namespace
} // namespace ktrf

// The two-channel window's design data: what a slip in the table would break without any
// compile-time check noticing.

#include "panels/v3238/V3238Design.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace ktrf {
namespace {

const DesignRow* Find(std::string_view array, int index) {
    for (const DesignRow& row : V3238Design().rows) {
        if (row.array == array && row.index == index) {
            return &row;
        }
    }
    return nullptr;
}

// Each alarm output's matrix sets the bits of its own source register, every bit that has a
// box exactly once, and each box sits on the row whose caption names its condition, in the
// In1 column for the first input and the In2 column for the second.
TEST(V3238Design, SourceMatricesCoverTheirRegisterBitByBit) {
    const std::map<int, std::u16string_view> condition = {
        {14, u"不受如下条件限制"},
        {0, u"系统致命错误"},
        {1, u"通信超时"},
        {4, u"输入传感器断线"},
        {5, u"输入传感器断线"},
        {6, u"输入温度达到目标值"},
        {7, u"输入温度达到目标值"},
        {8, u"输入温度达到告警值"},
        {9, u"输入温度达到告警值"},
        {10, u"输入温度达到超温值"},
        {11, u"输入温度达到超温值"},
        {12, u"LBA告警"},
        {13, u"LBA告警"},
    };
    std::map<int, std::set<int>> bitsOf;
    for (const DesignRow& box : V3238Design().rows) {
        if (box.array != "CheckDx") {
            continue;
        }
        SCOPED_TRACE(std::string(box.tag));
        ASSERT_EQ(box.in, "FrameALMset");
        const std::string tag(box.tag);
        const int reg = std::stoi(tag.substr(4));
        const int bit = std::stoi(tag.substr(tag.find(',') + 1));
        EXPECT_EQ(reg, 50 + box.inIndex);
        EXPECT_TRUE(bitsOf[reg].insert(bit).second) << "bit twice";
        ASSERT_TRUE(condition.contains(bit));
        if (bit >= 4 && bit <= 13) {
            EXPECT_EQ(box.twips.left, bit % 2 == 0 ? 2520 : 3000);
        }
        // The caption on the box's row, left of it and nearest to it.
        const DesignRow* label = nullptr;
        for (const DesignRow& l : V3238Design().rows) {
            if (l.kind == Kind::Label && l.in == box.in && l.inIndex == box.inIndex &&
                l.twips.top == box.twips.top && l.twips.left < box.twips.left &&
                (label == nullptr || l.twips.left > label->twips.left)) {
                label = &l;
            }
        }
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->caption.zh, condition.at(bit));
    }
    const std::set<int> all = {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    for (int reg = 50; reg <= 53; ++reg) {
        EXPECT_EQ(bitsOf[reg], all) << "D" << reg;
    }
}

// The two boxes of a per-channel parameter lie at one place, CH2's hidden at start, and bind
// the two channels' registers.
TEST(V3238Design, ChannelPagesShareTheirPlace) {
    const struct {
        int box;
        int reg;
    } pages[] = {{22, 20}, {26, 22}, {30, 26}, {34, 28}, {38, 30}, {42, 32}};
    for (const auto& p : pages) {
        const DesignRow* ch1 = Find("TextDReg", p.box);
        const DesignRow* ch2 = Find("TextDReg", p.box + 1);
        ASSERT_TRUE(ch1 != nullptr && ch2 != nullptr) << p.box;
        EXPECT_EQ(ch1->twips.left, ch2->twips.left);
        EXPECT_EQ(ch1->twips.top, ch2->twips.top);
        EXPECT_EQ(ch1->flags & kHidden, 0);
        EXPECT_NE(ch2->flags & kHidden, 0);
        EXPECT_TRUE(std::string(ch1->tag).starts_with("[D]" + std::to_string(p.reg) + ";"));
        EXPECT_TRUE(std::string(ch2->tag).starts_with("[D]" + std::to_string(p.reg + 1) + ";"));
        // Same limits on both channels.
        EXPECT_EQ(ch1->tag.substr(ch1->tag.find(';')), ch2->tag.substr(ch2->tag.find(';')));
    }
}

// Both diagrams: the pictures of a switch on one place, the OFF one hidden at design, and the
// click area over the switch carrying the same base coil.
TEST(V3238Design, DiagramSwitchesPairTheirPicturesAndClickAreas) {
    const struct {
        const char* on;
        const char* off;
        const char* area;
        int areaIndex;
        const char* tag;
    } switches[] = {
        {"Image_k1Out_ON", "Image_k1Out_OFF", "PID_MRegCommBox", 0, "[M]64;"},
        {"Image_Sel_ON", "Image_Sel_OFF", "PID_MRegCommBox", 1, "[M]66;"},
        {"Image_k2Out_ON", "Image_k2Out_OFF", "PID_MRegCommBox", 2, "[M]42;"},
        {"Image_ALM_k1Out_ON", "Image_ALM_k1Out_OFF", "ALM_MRegCommBox", 0, "[M]68;"},
        {"Image_ALM_Sel_ON", "Image_ALM_Sel_OFF", "ALM_MRegCommBox", 1, "[M]72;"},
        {"Image_ALM_k2Out_ON", "Image_ALM_k2Out_OFF", "ALM_MRegCommBox", 2, "[M]44;"},
    };
    for (const auto& s : switches) {
        SCOPED_TRACE(s.on);
        const DesignRow* on = Find(s.on, 0);
        const DesignRow* off = Find(s.off, 0);
        const DesignRow* area = Find(s.area, s.areaIndex);
        ASSERT_TRUE(on != nullptr && off != nullptr && area != nullptr);
        EXPECT_EQ(on->tag, s.tag);
        EXPECT_EQ(off->tag, s.tag);
        EXPECT_EQ(area->tag, s.tag);
        EXPECT_EQ(on->in, off->in);
        EXPECT_EQ(on->in, area->in);
        EXPECT_EQ(on->twips.left, off->twips.left);
        EXPECT_EQ(on->twips.top, off->twips.top);
        EXPECT_EQ(on->flags & kHidden, 0);
        EXPECT_NE(off->flags & kHidden, 0);
        // The click area lies within the switch's picture.
        EXPECT_GE(area->twips.left, on->twips.left);
        EXPECT_LE(area->twips.left + area->twips.width, on->twips.left + on->twips.width);
    }
}

} // namespace
} // namespace ktrf

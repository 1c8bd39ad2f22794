// The Tag lookups, the bit helper and the one number reading, as tables.

#include "panels/PanelTag.h"

#include "panels/PanelNumber.h"
#include "panels/RegBits.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// GetTagItem returns the text between a whole key and the next ";" after it: "[Dot]" in
// "[D]6;[OR];[Dot]10;" gives "10". A key with nothing before its ";", a missing key, an empty key
// and an empty tag all give "".
TEST(PanelTag, GetTagItem) {
    const struct {
        std::string_view key;
        std::string_view tag;
        std::string_view value;
    } cases[] = {
        {"[D]", "[D]47;[Max]60;[Min]1;", "47"},
        {"[Max]", "[D]47;[Max]60;[Min]1;", "60"},
        {"[Min]", "[D]47;[Max]60;[Min]1;", "1"},
        {"[Dot]", "[D]47;[Max]60;[Min]1;", ""},
        {"[M]", "[Max]60;", ""},           // [M] is not inside [Max]
        {"[D]", "[Dx]70,15;[Dot]10;", ""}, // nor [D] inside [Dx] or [Dot]
        {"[D]", "[D]47", ""},              // no closing ";"
        {"[Dot]", "[D]6;[OR];[Dot]10;", "10"},
        {"[OR]", "[D]6;[OR];[Dot]10;", ""},
        {"[Dx]", "[Dx]70,15;", "70,15"},
        {"[D]", "[D]1;[D]2;", "1"}, // the first occurrence
        {"[D]", "", ""},
        {"", "[D]1;", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetTagItem(c.key, c.tag), c.value) << c.key << " in " << c.tag;
    }
}

// Bounds are inclusive, and each of [Max] and [Min] limits only when it has a value and a closing
// ";": with only [D] every int32 passes, and "[Max];" sets no upper bound.
TEST(PanelTag, InTagLimits) {
    const struct {
        std::string_view tag;
        std::int32_t value;
        bool inside;
    } cases[] = {
        {"[D]47;[Max]60;[Min]1;", 60, true},
        {"[D]47;[Max]60;[Min]1;", 61, false},
        {"[D]47;[Max]60;[Min]1;", 0, false},
        {"[D]47;[Max]60;[Min]1;", 1, true},
        {"[D]20;", -32768, true},
        {"[D]20;", 2147483647, true},
        {"[Max]2;[Min]-10;", -10, true},
        {"[Max]2;[Min]-10;", -11, false},
        {"[Max]50;", -100000, true},
        {"[Min]-50;", 100000, true},
        {"[Max];[Min]5;", 1000, true},
        {"[Max]50", 51, true}, // unterminated: absent
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InTagLimits(c.tag, c.value), c.inside) << c.tag << " " << c.value;
    }
}

// Bit 15 is the sign bit of the 16-bit register value: setting it on 0 gives -32768 and clearing
// it on -1 gives 32767. Setting bit 3 on 16 gives 24, and setting an already-set bit changes
// nothing.
static_assert(SetRegBit(0, 15, true) == -32768);
static_assert(SetRegBit(-1, 15, false) == 32767);
static_assert(SetRegBit(-1, 0, false) == -2);
static_assert(SetRegBit(16, 3, true) == 24);
static_assert(SetRegBit(-32768, 15, true) == -32768);
static_assert(SetRegBit(24, 3, false) == 16);

// The address after the key must read as 0..65535, and [Dx] needs a ",bit" in 0..15; [Dot]
// defaults to 1 and 0 is refused. readOnly from [OR] is reported even on a malformed tag, while
// the address, bit and dot are compared only for well-formed ones.
TEST(PanelTag, ParseTagResolvesOnceOrMarksTheTagMalformed) {
    const struct {
        std::string_view tag;
        std::string_view key;
        bool wellFormed;
        bool readOnly;
        int address;
        int bit;
        int dot;
    } cases[] = {
        {"[D]47;[Max]60;[Min]1;", "[D]", true, false, 47, 0, 1},
        {"[D]10;[OR];[Dot]10;", "[D]", true, true, 10, 0, 10},
        {"[Dx]70,15;", "[Dx]", true, false, 70, 15, 1},
        {"[M]79;[OR];", "[M]", true, true, 79, 0, 1},
        {"[M]65535;", "[M]", true, false, 65535, 0, 1},
        {"[M]65536;", "[M]", false, false, 0, 0, 1},
        {"[D]-1;", "[D]", false, false, 0, 0, 1},
        {"[D]x;", "[D]", false, false, 0, 0, 1},
        {"[D];", "[D]", false, false, 0, 0, 1},
        {"[Max]60;", "[M]", false, false, 0, 0, 1},
        {"[Dx]70;", "[Dx]", false, false, 0, 0, 1},
        {"[Dx]70,16;", "[Dx]", false, false, 0, 0, 1},
        {"[D]5;[Dot]0;", "[D]", false, false, 5, 0, 1},
        {"[OR];[D]5", "[D]", false, true, 0, 0, 1},
    };
    for (const auto& c : cases) {
        const ParsedTag parsed = ParseTag(c.tag, c.key);
        EXPECT_EQ(parsed.wellFormed, c.wellFormed) << c.tag;
        EXPECT_EQ(parsed.readOnly, c.readOnly) << c.tag;
        if (c.wellFormed) {
            EXPECT_EQ(parsed.address, c.address) << c.tag;
            EXPECT_EQ(parsed.bit, c.bit) << c.tag;
            EXPECT_EQ(parsed.dot, c.dot) << c.tag;
        }
    }
}

// The German default locale would take "1,5" as a number, so the cases show the reading ignores
// the locale: only spaces, a sign, digits and one point pass, not exponents, hex, "inf" or a
// full-width digit.
TEST(PanelNumber, OneReadingWithAPointWhateverTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const struct {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"25.35", 25.35},
        {u"-4.5", -4.5},
        {u"+7", 7.0},
        {u"  12  ", 12.0},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"0", 0.0},
        {u"-0", 0.0},
        {u"", std::nullopt},
        {u" ", std::nullopt},
        {u"-", std::nullopt},
        {u".", std::nullopt},
        {u"1,5", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"1e3", std::nullopt},
        {u"abc", std::nullopt},
        {u"12a", std::nullopt},
        {u"--1", std::nullopt},
        {u"\uFF11", std::nullopt},
        {u"inf", std::nullopt},
        {u"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = ParsePanelNumber(QStringView(c.text));
        EXPECT_EQ(parsed.has_value(), c.value.has_value())
            << QString::fromUtf16(c.text).toStdString();
        if (parsed && c.value) {
            EXPECT_DOUBLE_EQ(*parsed, *c.value);
        }
    }
    // Hundreds of digits: far out of any range, or a vanishing fraction.
    const QString huge = QString(400, QLatin1Char('9'));
    // 400 nines still read as a double, but one far outside int32, so rounding refuses it.
    ASSERT_TRUE(ParsePanelNumber(huge));
    EXPECT_FALSE(RoundToInt32(*ParsePanelNumber(huge)));
    const QString tiny =
        QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1");
    // 400 zeros after the point and then a 1 read as 0.0 rather than failing.
    EXPECT_EQ(ParsePanelNumber(tiny).value_or(-1), 0.0);

    // The raw value is divided by dot for display: 253 with dot 10 shows "25.3".
    EXPECT_EQ(FormatPanelNumber(253, 10), QStringLiteral("25.3"));
    EXPECT_EQ(FormatPanelNumber(-45, 10), QStringLiteral("-4.5"));
    EXPECT_EQ(FormatPanelNumber(-32768, 1), QStringLiteral("-32768"));
    // The default locale is put back so later tests read and format under C.
    QLocale::setDefault(QLocale::c());
}

// Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2 and -2.5 gives -2. 32767.5 rounds to
// 32768, outside int16, so it is refused, while -32768.5 rounds to -32768 and fits.
TEST(PanelNumber, RoundingIsHalfToEvenAndBounded) {
    const struct {
        double value;
        std::optional<std::int16_t> int16;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {-2.5, -2},
        {32767.4, 32767},
        {32767.5, std::nullopt},
        {-32768.5, -32768},
        {-32768.6, std::nullopt},
        {1e300, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToInt16(c.value), c.int16) << c.value;
    }
    EXPECT_EQ(RoundToInt32(2147483647.4), 2147483647);
    EXPECT_FALSE(RoundToInt32(2147483647.6));
    // The text is multiplied by dot before rounding: 3276.7 times 10 gives 32767, which fits, and
    // 3276.8 gives 32768, which does not.
    EXPECT_EQ(PanelRegisterValue(u"3276.7", 10), 32767);
    EXPECT_FALSE(PanelRegisterValue(u"3276.8", 10));
}

// For each divisor, including -10 and 32767, every int16 value formatted for display reads back as
// the same raw value.
TEST(PanelNumber, EveryPaintedValueReadsBackAsItself) {
    for (int dot : {1, 10, 100, -10, 1000, 32767}) {
        // The counter is an int because an int16 counter could never pass 32767 and the loop would
        // not end.
        for (int raw = -32768; raw <= 32767; ++raw) {
            const auto value = static_cast<std::int16_t>(raw);
            const QString shown = FormatPanelNumber(value, dot);
            ASSERT_EQ(PanelRegisterValue(shown, dot), value)
                << raw << "/" << dot << " shown " << shown.toStdString();
        }
    }
}

} // namespace
} // namespace ktrf

/*
 * Table tests for the string helpers, the CRC-16 routines and the byte-order conversions. Each row
 * carries an input and its expected result, and the loop prints the input on failure.
 */
#include "common/ByteOrder.h"
#include "common/Crc16.h"
#include "common/StringHelpers.h"

#include <gtest/gtest.h>
#include <limits>

namespace ktrf {
namespace {

// Builds a byte array from hex text such as "0103".
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

TEST(InStrAt, FindsAtOrAfterStart) {
    struct Case {
        const char* sub;
        const char* text;
        int start;
        int expected;
    };
    // Positions are 1-based and 0 means not found: "[D" sits at position 7, so starts 1..7 find 7
    // and start 8 finds nothing. A start below 1 or an empty search string gives 0.
    const Case cases[] = {
        {"[D", "abcdef[D00020]:5", 1, 7},
        {"[D", "abcdef[D00020]:5", 7, 7},
        {"[D", "abcdef[D00020]:5", 8, 0},
        {"", "abc", 1, 0},
        {"a", "", 1, 0},
        {"a", "abc", 0, 0},
        {"a", "abc", -3, 0},
        {"abcd", "abc", 1, 0},
        {"c", "abc", 4, 0},
        {"bc", "abc", 2, 2},
        {"]", "[V]:2.0", 1, 3},
        {"com", "(COM3)", 1, 0}, // case-sensitive
        // Starts at the top of the range find nothing and do not overflow.
        {"c", "abc", std::numeric_limits<std::int32_t>::max(), 0},
        {"bc", "abc", std::numeric_limits<std::int32_t>::max() - 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InStrAt(QString::fromUtf8(c.sub), QString::fromUtf8(c.text), c.start), c.expected)
            << c.sub << " in " << c.text << " from " << c.start;
    }
    for (int start = 1; start <= 7; ++start) {
        EXPECT_EQ(InStrAt("X", "abcdefX", start), 7);
    }
}

TEST(CountOccur, CountsWithoutOverlap) {
    struct Case {
        const char* text;
        const char* delim;
        int expected;
    };
    // Matches do not overlap: "aaaa" holds "aa" twice, not three times. An empty delimiter counts
    // 0, and matching is case-sensitive.
    const Case cases[] = {
        {"USB (COM3) (COM4)", "(COM", 2},
        {"   ", "(COM", 0},
        {"", "(COM", 0},
        {"aaaa", "aa", 2},
        {"abc", "", 0},
        {"(com3)", "(COM", 0},
        {"x (COM1)", "(COM", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CountOccur(QString::fromUtf8(c.text), QString::fromUtf8(c.delim)), c.expected)
            << c.text;
    }
}

TEST(IsDigits, OnlyAsciiDigits) {
    struct Case {
        QString text;
        bool expected;
    };
    const Case cases[] = {
        {"", false},
        {"0", true},
        {"007", true},
        {" 7", false},
        {"+7", false},
        {"-7", false},
        {"7.0", false},
        {"7 ", false},
        {QStringLiteral("１２"), false}, // full-width digits
        {QString(QChar(0x0663)), false}, // Arabic-Indic three
        {QString(40, QLatin1Char('9')), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDigits(c.text), c.expected) << c.text.toStdString();
    }
    // A long run of digits saturates instead of overflowing.
    EXPECT_EQ(DigitsValue(QString(40, QLatin1Char('9')), 32768), 32768);
    // Leading zeros do not change the value: "00400" is 400.
    EXPECT_EQ(DigitsValue("00400", 32768), 400);
    // Caps at the top of the range: saturation, never a wrap.
    constexpr auto kTop = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(DigitsValue(QString(40, QLatin1Char('9')), kTop), kTop);
    EXPECT_EQ(DigitsValue("9223372036854775807", kTop), kTop);
    EXPECT_EQ(DigitsValue("9223372036854775806", kTop), kTop - 1);
    // Twenty digits, one more than the maximum has, still saturate at the cap.
    EXPECT_EQ(DigitsValue("92233720368547758070", kTop), kTop);
}

TEST(Crc16, SampleFramesCarryTheirCrcLowByteFirst) {
    struct Case {
        const char* body;
        const char* crcOnWire; // low byte first
    };
    const Case cases[] = {
        {"010300000002", "c40b"},   // identification request of station 1
        {"01030000000a", "c5cd"},   // read registers 0..9
        {"ff7e05300000b2", "5d64"}, // one-click frame: station 5, 9600, n,8,1
    };
    // Each body gets its CRC appended; the two added bytes must match the table, and the framed
    // result must pass FrameIntact.
    for (const Case& c : cases) {
        const QByteArray body = hex(c.body);
        QByteArray framed = body;
        AppendCrc(framed);
        EXPECT_EQ(framed.mid(body.size()).toHex(), QByteArray(c.crcOnWire)) << c.body;
        EXPECT_TRUE(FrameIntact(framed)) << c.body;
    }
}

TEST(Crc16, StartValueAndEmptyInput) {
    // An empty input returns the start value 0xFFFF untouched.
    const auto crc = CRC16(QByteArray(), 0);
    EXPECT_EQ(crc[0], 0xFF);
    EXPECT_EQ(crc[1], 0xFF);
    const auto check = CRC16(QByteArray("123456789"), 9);
    // crc[0] holds the high byte and crc[1] the low byte, which is why framing code sends crc[1]
    // first.
    EXPECT_EQ((check[0] << 8) | check[1], 0x4B37); // the standard check value
}

TEST(Crc16, EverySingleBitFlipIsDetected) {
    // Seven bytes plus two CRC bytes give 72 single-bit corruptions, and each must be caught.
    QByteArray frame = hex("0103040010000C");
    AppendCrc(frame);
    ASSERT_TRUE(FrameIntact(frame));
    for (int byte = 0; byte < frame.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray bad = frame;
            bad[byte] = static_cast<char>(bad[byte] ^ (1 << bit));
            EXPECT_FALSE(FrameIntact(bad)) << byte << ":" << bit;
        }
    }
}

TEST(ByteOrder, SignedSplitsAndJoins) {
    // The first argument is the high byte, read as two's complement: 0x80,0x00 is -32768 and
    // 0x01,0x2C is 300.
    EXPECT_EQ(BytesToInt(0x80, 0x00), -32768);
    EXPECT_EQ(BytesToInt(0xFF, 0xFF), -1);
    EXPECT_EQ(BytesToInt(0x01, 0x2C), 300);
    EXPECT_EQ(BytesToLong(0, 0, 0xFF, 0xFF), 65535);
    EXPECT_EQ(BytesToLong(0x80, 0, 0, 0), INT32_MIN);
    EXPECT_EQ(IntToBytes(-1), (std::array<std::uint8_t, 2>{0xFF, 0xFF}));
    EXPECT_EQ(IntToBytes(300), (std::array<std::uint8_t, 2>{0x01, 0x2C}));
    EXPECT_EQ(LongToBytes(-5), (std::array<std::uint8_t, 4>{0xFF, 0xFF, 0xFF, 0xFB}));
    EXPECT_EQ(LongToBytes(INT32_MIN), (std::array<std::uint8_t, 4>{0x80, 0, 0, 0}));
    // Every 16-bit value in the list survives a split and a join.
    for (int v : {-32768, -1, 0, 1, 255, 256, 32767}) {
        const auto b = IntToBytes(static_cast<std::int16_t>(v));
        EXPECT_EQ(BytesToInt(b[0], b[1]), v);
    }
}

} // namespace
} // namespace ktrf

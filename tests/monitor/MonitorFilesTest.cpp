// The monitor's pure pieces: list items, the coil frame, the list file and the data-log file.

#include "common/Crc16.h"
#include "common/SharedState.h"
#include "monitor/DataLogFile.h"
#include "monitor/MonitorItems.h"
#include "monitor/MonitorListFile.h"
#include "monitor/TextLines.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

namespace ktrf {
namespace {

// The cases show the rule: the letter must match exactly and in case ("d5" and "M5" fail for 'D'),
// surrounding spaces are dropped ("  M7 "), leading zeros are allowed ("D007" gives 7), and the
// number must lie in 0..65535. A sign, a point, an inner space or a sixth digit refuses the item.
TEST(MonitorItems, OnlyTheListLetterAndUpToFiveDigitsNameARegister) {
    struct Case {
        const char* item;
        char letter;
        std::optional<int> number;
    };
    const Case cases[] = {
        {"D100", 'D', 100}, {"  M7 ", 'M', 7},   {"D65535", 'D', 65535}, {"D0", 'D', 0},
        {"D007", 'D', 7},   {"D65536", 'D', {}}, {"D99999", 'D', {}},    {"D123456", 'D', {}},
        {"D", 'D', {}},     {"M5", 'D', {}},     {"d5", 'D', {}},        {"D1.5", 'D', {}},
        {"D-1", 'D', {}},   {"D 5", 'D', {}},    {"", 'M', {}},          {"M+5", 'M', {}},
    };
    for (const Case& c : cases) {
        const auto n = ItemNumber(QString::fromLatin1(c.item), QLatin1Char(c.letter));
        // The result is rewrapped as std::optional<int> so that it compares with the case whatever
        // optional type ItemNumber returns. The item is printed when a case fails.
        EXPECT_EQ(n ? std::optional<int>(*n) : std::nullopt, c.number) << c.item;
    }
}

TEST(MonitorItems, FlagsCoverExactlyTheValidItemsAndBoundTheScanByTheLastOne) {
    // The monitor flags, ends and scan switch are shared globals, so each test starts from a
    // reset.
    ResetSharedState();
    DMonitor[5] = true; // left from before: the rebuild clears it
    // Of the five register items only D65535 and D100 are valid. The repeated D100 sets one flag,
    // D70000 is beyond 65535 and Dx has no digits, so exactly two D flags are expected.
    SetMonitorFlags(QStringList{"D65535", "D100", "D100", "D70000", "Dx"}, QStringList{"M0"});
    int d = 0, m = 0;
    // Every flag of both images is counted, so a stray flag anywhere is caught, such as the
    // DMonitor[5] left from before.
    for (int k = 0; k < kImageSize; ++k) {
        d += DMonitor[k];
        m += MMonitor[k];
    }
    EXPECT_EQ(d, 2);
    EXPECT_TRUE(DMonitor[65535] && DMonitor[100]);
    EXPECT_EQ(m, 1);
    EXPECT_TRUE(MMonitor[0]);
    EXPECT_TRUE(MonitorScan);
    // The scan end is the highest valid number listed, 65535 here, even though that item came
    // first in the list.
    EXPECT_EQ(MonitorDEnd, 65535);
    EXPECT_EQ(MonitorMEnd, 0);

    // Empty lists clear every flag the previous call set.
    SetMonitorFlags(QStringList{}, QStringList{});
    EXPECT_FALSE(DMonitor[65535] || DMonitor[100] || MMonitor[0]);
}

TEST(MonitorItems, CoilToggleFrameIsAWriteSingleCoilWithItsCrc) {
    // The frame is station, function 5, the coil address high byte first, FF 00 for on or 00 00
    // for off, then two CRC bytes: 8 bytes in all.
    const auto on = CoilToggleFrame(1, 7, true);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(on.data()), 8).toHex(' '),
              QByteArray("01 05 00 07 ff 00 3d fb"));
    const auto top = CoilToggleFrame(1, 0xFFFF, true);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(top.data()), 8).toHex(' '),
              QByteArray("01 05 ff ff ff 00 8c 1e"));
    // Station 9 and coil 300 (0x012C) give 09 05 01 2c, and off gives 00 00. The CRC is checked
    // with FrameIntact rather than spelled out.
    const auto off = CoilToggleFrame(9, 300, false);
    const QByteArray offBytes(reinterpret_cast<const char*>(off.data()), 8);
    EXPECT_EQ(offBytes.left(6).toHex(' '), QByteArray("09 05 01 2c 00 00"));
    EXPECT_TRUE(FrameIntact(offBytes));
}

TEST(TextLines, WholeNumbersRoundHalfToEvenAndStayInRange) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Rounding is half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 2.51 gives 3.
    // The range is checked after rounding, so 32767 passes and 32768 fails. Spaces are trimmed but
    // a tab is refused, as are exponents and digits that would overflow.
    const Case cases[] = {
        {"12", 12},    {"  12  ", 12},
        {"-5", -5},    {"+5", 5},
        {"2.5", 2},    {"3.5", 4},
        {"-2.5", -2},  {"2.51", 3},
        {"2.4999", 2}, {".5", 0},
        {"7.", 7},     {"32767", 32767},
        {"32768", {}}, {"-32769", {}},
        {"", {}},      {"-", {}},
        {".", {}},     {"1e3", {}},
        {"12a", {}},   {"1 2", {}},
        {"\t12", {}},  {"99999999999999999999999", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadWholeNumber(QByteArrayView(c.text), -32768, 32767), c.value) << c.text;
    }
}

// Each line, the last one included, is ended with CR LF, the way the writers end theirs.
QByteArray Crlf(std::initializer_list<const char*> lines) {
    QByteArray out;
    for (const char* l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

TEST(MonitorListFile, WritesTheListsAndReadsThemBack) {
    // The writer gives the two header lines, every register item, then every coil item, then
    // [End].
    const QByteArray text = MonitorListText({"D100", "D101"}, {"M7"});
    EXPECT_EQ(text, Crlf({"[dms]", "[Version]:1.0.0", "[DReg]:D100", "[DReg]:D101", "[MReg]:M7",
                          "[End]"}));
    const MonitorListRead read = ReadMonitorList(text);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.dItems, (QStringList{"D100", "D101"}));
    EXPECT_EQ(read.mItems, QStringList{"M7"});

    // Empty lists still give both header lines and [End], and that file reads as ok.
    const QByteArray empty = MonitorListText({}, {});
    EXPECT_EQ(empty, Crlf({"[dms]", "[Version]:1.0.0", "[End]"}));
    EXPECT_TRUE(ReadMonitorList(empty).ok);
}

TEST(MonitorListFile, ReadsAsThePartialReadOrFailureEachLayoutGives) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool started;
        bool ok;
        QStringList d;
        QStringList m;
    };
    // started is false only when an item names no valid register or coil of its list, or when too
    // little is read. Layout faults such as a missing [End], an empty line or a key without ':'
    // leave started true and ok false, and keep the items read before them. The cases also show
    // that key names are case-sensitive, that unknown keys are passed over and that nothing after
    // [End] is read.
    const Case cases[] = {
        {"second line is an item", Crlf({"[dms]", "[DReg]:D5", "[End]"}), true, true, {"D5"}, {}},
        {"values trimmed, other keys and case ignored",
         Crlf({"x", "v", "[DReg]:  D9  ", "[dreg]:D1", "[Foo]:M1", "[MReg]:M2", "[End]"}),
         true,
         true,
         {"D9"},
         {"M2"}},
        {"items in the form a list holds",
         Crlf({"x", "v", "[DReg]:D007", "[MReg]:M65535", "[End]"}),
         true,
         true,
         {"D007"},
         {"M65535"}},
        // An item that names no register or coil refuses the file: nothing is started.
        {"an item that names nothing",
         Crlf({"x", "v", "[DReg]:Q70000", "[End]"}),
         false,
         false,
         {},
         {}},
        {"a number beyond 65535",
         Crlf({"x", "v", "[DReg]:D1", "[MReg]:M65536", "[End]"}),
         false,
         false,
         {},
         {}},
        {"a coil in the register list",
         Crlf({"x", "v", "[MReg]:M1", "[DReg]:M2", "[End]"}),
         false,
         false,
         {},
         {}},
        {"an empty item", Crlf({"x", "v", "[DReg]:  ", "[End]"}), false, false, {}, {}},
        {"a bad item after the end is not read",
         Crlf({"x", "v", "[DReg]:D1", "[End]", "[DReg]:x"}),
         true,
         true,
         {"D1"},
         {}},
        {"a bad item in a file without [End]",
         Crlf({"x", "v", "[DReg]:D1", "[DReg]:D1x"}),
         false,
         false,
         {},
         {}},
        {"LF line ends",
         QByteArray("[dms]\n[Version]:1.0.0\n[MReg]:M1\n[End]"),
         true,
         true,
         {},
         {"M1"}},
        {"no [End]",
         Crlf({"[dms]", "[Version]:1.0.0", "[DReg]:D1", "[MReg]:M2"}),
         true,
         false,
         {"D1"},
         {"M2"}},
        {"empty line",
         Crlf({"[dms]", "[Version]:1.0.0", "[DReg]:D1", "", "[End]"}),
         true,
         false,
         {"D1"},
         {}},
        {"key without separator",
         Crlf({"[dms]", "[Version]:1.0.0", "[DReg]", "[End]"}),
         true,
         false,
         {},
         {}},
        {"one line", QByteArray("[dms]\r\n"), false, false, {}, {}},
        {"nothing", QByteArray(), false, false, {}, {}},
        {"binary", QByteArray("\x00\xff\x01\r\n\x00]\x00", 9), true, false, {}, {}},
    };
    // All four fields are compared in each case, so the items of a partial read are checked too.
    for (const Case& c : cases) {
        const MonitorListRead r = ReadMonitorList(c.bytes);
        EXPECT_EQ(r.started, c.started) << c.name;
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.dItems, c.d) << c.name;
        EXPECT_EQ(r.mItems, c.m) << c.name;
    }
}

// A file of one huge item line is refused after its first few kilobytes; a huge line of
// another key is passed over without being held.
TEST(MonitorListFile, AHugeLineIsNotReadWhole) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("huge.dms")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write("[dms]\r\n[Version]:1.0.0\r\n[DReg]:D1");
    // The resize fills the file with zero bytes after the written text, so the D1 item line has no
    // end within the file.
    ASSERT_TRUE(f.resize(qint64{60} << 20)); // the item runs on for 60 MB
    ASSERT_TRUE(f.seek(0));
    QElapsedTimer timer;
    timer.start();
    const MonitorListRead r = ReadMonitorList(f);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.dItems.isEmpty());
    // The device position shows that reading stopped within the first megabyte, and the timer
    // shows that it stopped quickly.
    EXPECT_LT(f.pos(), qint64{1} << 20);
    EXPECT_LT(timer.elapsed(), 1000);

    // A 4 MB line under an unknown key is passed over, and the coil line after it is still read.
    QByteArray other = "[dms]\r\n[Version]:1.0.0\r\n[Note]:";
    other += QByteArray(4 << 20, 'x');
    other += "\r\n[MReg]:M3\r\n[End]\r\n";
    const MonitorListRead o = ReadMonitorList(other);
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.mItems, QStringList{"M3"});
}

// Lines come out as LineCursor gives them, wherever the pieces the reader takes end.
TEST(DeviceLineReader, GivesTheLinesOfTheBytesAndCutsLongOnes) {
    // With 65535 bytes before it, the CR is the 65536th byte and the LF comes after it.
    const QByteArray a(65535, 'a'); // the first piece ends between CR and LF
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype limit;
        std::vector<std::pair<QByteArray, bool>> lines;
    };
    // CR LF, a lone CR and LF each end a line, and a last line without an end still comes out. A
    // line longer than the limit comes out cut to the limit and flagged, and the rest of it is
    // dropped up to its end. A line of exactly the limit is not cut. "\r\n\n\r" gives three empty
    // lines.
    const Case cases[] = {
        {"CR LF over a piece's end", a + "\r\nb", 1 << 20, {{a, false}, {"b", false}}},
        {"lone CR over a piece's end", a + "\rb\r", 1 << 20, {{a, false}, {"b", false}}},
        {"cut, then the next line", a + "\r\nb\n", 10, {{a.left(10), true}, {"b", false}}},
        {"exactly the limit", QByteArray("abcd\nef"), 4, {{"abcd", false}, {"ef", false}}},
        {"empty lines", QByteArray("\r\n\n\r"), 4, {{"", false}, {"", false}, {"", false}}},
        {"nothing", QByteArray(), 4, {}},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        // The third argument is a total far above any case here.
        DeviceLineReader reader(buffer, c.limit, qint64{1} << 30);
        std::vector<std::pair<QByteArray, bool>> got;
        QByteArray line;
        bool cut = false;
        while (reader.next(line, cut)) {
            got.emplace_back(line, cut);
        }
        EXPECT_EQ(got, c.lines) << c.name;
    }
}

TEST(MonitorListFile, AListBeyondItsLimitFailsWithTheItemsUpToIt) {
    QByteArray text = "[dms]\r\n[Version]:1.0.0\r\n";
    // kMaxListItems + 1 items are written. The read fails but keeps exactly kMaxListItems of them.
    for (int k = 0; k <= kMaxListItems; ++k) {
        text += "[DReg]:D1\r\n";
    }
    text += "[End]\r\n";
    const MonitorListRead r = ReadMonitorList(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.dItems.size(), kMaxListItems);
}

TEST(DataLogFile, WritesTheLayoutOfTheExample) {
    static DataLogTable table{};
    const std::int16_t rec[2][5] = {{100, 200, 0, 0, -5}, {101, 201, 0, 0, -6}};
    for (int i = 0; i < 2; ++i) {
        for (int p = 0; p < 5; ++p) {
            // The table is indexed pen first, then sample, while the text is written record by
            // record, five values to a record.
            table[p][i] = rec[i][p];
        }
    }
    const QByteArray text = DataLogText(2, 1000, table);
    EXPECT_EQ(text, Crlf({"[project]:Vendaro Data", "[version]:1.0.0", "[Number]:2", "[T-T]:1000",
                          "100", "200", "0", "0", "-5", "101", "201", "0", "0", "-6", "[End]"}));
    const DataLogRead read = ReadDataLog(text);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(read.logTT, 1000);
    // The values read come back flattened in file order: record 0's pens, then record 1's.
    EXPECT_EQ(read.values, (std::vector<std::int16_t>{100, 200, 0, 0, -5, 101, 201, 0, 0, -6}));
}

TEST(DataLogFile, ReadsOrFailsAsEachFileGives) {
    const auto log = [](const char* number, const char* tt, std::initializer_list<const char*> v) {
        // The first two header lines are arbitrary, and the cases show the reader accepts them.
        QByteArray out = "[project]:whatever\r\n[version]:9\r\n[Number]:";
        out += number;
        out += "\r\n[T-T]:";
        out += tt;
        out += "\r\n";
        for (const char* l : v) {
            out += l;
            out += "\r\n";
        }
        return out;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        bool ok;
        std::int32_t count;
        std::vector<std::int16_t> values;
    };
    // The values round half to even like ReadWholeNumber (2.5 gives 2, -3.5 gives -4), and -32768
    // is accepted. "cut off" needs 2 × 5 values but has 6. A count of 86403 and an interval of
    // 40000 are refused, as are a missing ':' and a missing [T-T] line.
    const Case cases[] = {
        {"one record", log("1", "500", {"1", "2", "3", "4", "5"}), true, 1, {1, 2, 3, 4, 5}},
        {"no records", log("0", "0", {}), true, 0, {}},
        {"blanks and fractions",
         log("1", "1", {" 12 ", "2.5", "-3.5", "+4", "-32768"}),
         true,
         1,
         {12, 2, -4, 4, -32768}},
        {"nothing after the values is read",
         log("1", "1", {"1", "2", "3", "4", "5", "junk"}),
         true,
         1,
         {1, 2, 3, 4, 5}},
        {"value out of range", log("1", "1", {"1", "2", "40000", "4", "5"}), false, 0, {}},
        {"letters", log("1", "1", {"1", "abc", "3", "4", "5"}), false, 0, {}},
        {"empty value line", log("1", "1", {"1", "", "3", "4", "5"}), false, 0, {}},
        {"cut off", log("2", "1", {"1", "2", "3", "4", "5", "6"}), false, 0, {}},
        {"count too large", log("86403", "1", {}), false, 0, {}},
        {"count negative", log("-1", "1", {}), false, 0, {}},
        {"count not a number", log("x", "1", {}), false, 0, {}},
        {"interval too large", log("0", "40000", {}), false, 0, {}},
        {"no separator", QByteArray("a\r\nb\r\n[Number]2\r\n[T-T]:1\r\n"), false, 0, {}},
        {"header only", QByteArray("a\r\nb\r\n[Number]:0\r\n"), false, 0, {}},
        {"empty", QByteArray(), false, 0, {}},
    };
    for (const Case& c : cases) {
        const DataLogRead r = ReadDataLog(c.bytes);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        // The count and values are compared only for files that read.
        if (c.ok) {
            EXPECT_EQ(r.count, c.count) << c.name;
            EXPECT_EQ(r.values, c.values) << c.name;
        }
    }
}

TEST(DataLogFile, AFullTableRoundTripsAndOneRecordMoreFails) {
    static DataLogTable table{};
    for (int p = 0; p < kPens; ++p) {
        for (int i = 0; i < kMaxSamples; ++i) {
            // The value (i·7 + p·1000) mod 65536 − 32768 spans the whole 16-bit range. For
            // example, i = 1 and p = 2 give 2007 − 32768 = −30761.
            table[p][i] = static_cast<std::int16_t>((i * 7 + p * 1000) % 65536 - 32768);
        }
    }
    // A negative interval is written and read back unchanged.
    const QByteArray text = DataLogText(kMaxSamples, -250, table);
    const DataLogRead r = ReadDataLog(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.count, kMaxSamples);
    EXPECT_EQ(r.logTT, -250);
    // Every 997th record is checked, which samples the whole table without comparing every value.
    for (int i = 0; i < kMaxSamples; i += 997) {
        for (int p = 0; p < kPens; ++p) {
            ASSERT_EQ(r.values[static_cast<std::size_t>(i * kPens + p)], table[p][i]);
        }
    }
    QByteArray more = text;
    // The full table's count line reads 86402, so raising it by one record makes the read fail.
    more.replace("[Number]:86402", "[Number]:86403");
    EXPECT_FALSE(ReadDataLog(more).ok);
}

} // namespace
} // namespace ktrf

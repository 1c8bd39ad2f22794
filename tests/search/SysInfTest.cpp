/*
 * Tests saving and loading the SysInf.dat settings file, which holds the shared globals BaudMask,
 * FormatMask, SearchRange and LocalEnable. Each test starts from ResetSharedState and its own
 * SimPlatform, whose programDir is the folder the file is looked for in. The save tests check the
 * exact CRLF text, that a failed or refused write leaves one intact SysInf.dat, and that the file
 * is rewritten in place when the folder is read-only. The load tests check that reading stops
 * early in huge files. A table of files checks that parsing keeps the values before the first bad
 * line and stops there.
 */
#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"
#include "support/BytesRead.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktrf {
namespace {

using testsupport::BytesReadSoFar;

class SysInfFile : public ::testing::Test {
protected:
    // Clears the globals so values set by an earlier test cannot leak into what is saved or hide a
    // value that a load leaves alone.
    void SetUp() override { ResetSharedState(); }

    // Truncates, so the bytes given become the whole file. A failed open ends only this helper,
    // not the calling test.
    void writeFile(const QByteArray& bytes) {
        QFile f(SysInfPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file fails the test through EXPECT but still returns an empty array, so the
    // caller's comparison reports the difference.
    QByteArray readFile() {
        QFile f(SysInfPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    platform::sim::SimPlatform sim;
};

// Eight LocalEnable lines between [Range] and [End] make thirteen in all. Index 8 is set to 77
// only to show that it is never written.
TEST_F(SysInfFile, SavesThirteenCrLfLines) {
    BaudMask = 24; // 19200 and 9600
    FormatMask = 3;
    SearchRange = 0;
    LocalEnable[0] = 1;
    LocalEnable[3] = 0x10;
    LocalEnable[8] = 77; // not part of the file
    SaveSysInf();
    // Values are written in decimal: 0x10 comes out as 16, and every line, [End] included, ends in
    // CR LF.
    EXPECT_EQ(readFile(), QByteArray("[COM]:\r\n"
                                     "[Bps]:24\r\n"
                                     "[DataFormat]:3\r\n"
                                     "[Range]:0\r\n"
                                     "[LocalEnable0]:1\r\n"
                                     "[LocalEnable1]:0\r\n"
                                     "[LocalEnable2]:0\r\n"
                                     "[LocalEnable3]:16\r\n"
                                     "[LocalEnable4]:0\r\n"
                                     "[LocalEnable5]:0\r\n"
                                     "[LocalEnable6]:0\r\n"
                                     "[LocalEnable7]:0\r\n"
                                     "[End]\r\n"));
    // Only the finished file is left behind.
    EXPECT_EQ(QDir(sim.programDir.path()).entryList(QDir::Files), QStringList{"SysInf.dat"});
}

// 0x80000001 read as a signed 32-bit word is -2^31 + 1 = -2147483647, so the sign bit must survive
// the text form in both directions.
TEST_F(SysInfFile, RoundTripKeepsEveryWordIncludingBit31) {
    BaudMask = 63;
    FormatMask = 15;
    SearchRange = 1;
    // Nine values, one for each element, so index 8 is set to 0 here as well.
    LocalEnable = {static_cast<std::int32_t>(0x80000001u), -1, 0, 5, 0, 0, 0,
                   static_cast<std::int32_t>(0x7FFFFFFFu), 0};
    SaveSysInf();
    EXPECT_TRUE(readFile().contains("[LocalEnable0]:-2147483647\r\n"));

    // Kept before the reset so the comparison below sees the values that were saved.
    const auto saved = LocalEnable;
    // After this reset, any value that matches can only have come from the file.
    ResetSharedState();
    LoadSysInf();
    EXPECT_EQ(BaudMask, 63);
    EXPECT_EQ(FormatMask, 15);
    EXPECT_EQ(SearchRange, 1);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(LocalEnable[k], saved[k]) << "word " << k;
    }
    // Index 8 is not in the file, so it keeps the value the reset gave it, which the test expects
    // to be 0.
    EXPECT_EQ(LocalEnable[8], 0);
}

TEST_F(SysInfFile, FailedWriteKeepsThePreviousFile) {
    BaudMask = 24;
    SaveSysInf();
    const QByteArray before = readFile();
    // The saved file must be longer than the 100-byte limit set below, or the second save would
    // not be cut short.
    ASSERT_GT(before.size(), 100);

    // A file-size limit below the file's length makes the write fail half-way, as a full disk
    // would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ at its default, writing past RLIMIT_FSIZE ends the process. Ignoring the signal
    // turns it into a failed write instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised back without privilege.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    BaudMask = 1;
    SaveSysInf();
    // The limit and handler are restored before any check, so a failure below cannot leave them in
    // place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // Same bytes as before the failed save, and the listing below shows no partial file left
    // beside it.
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(QDir(sim.programDir.path()).entryList(QDir::Files), QStringList{"SysInf.dat"});
}

// A folder the user may not create files in, holding a SysInf.dat the user may write: the
// settings are still saved, in place. Root ignores the folder's mode, so the save runs in a
// child process as an ordinary user.
TEST_F(SysInfFile, SavedInPlaceWhenTheFolderIsReadOnly) {
    BaudMask = 24;
    SaveSysInf();
    const QString dir = sim.programDir.path();
    // Writable by everyone, so the unprivileged child can open the existing file for writing.
    ASSERT_EQ(chmod(QFile::encodeName(SysInfPath()).constData(), 0666), 0);
    // Mode 0555 forbids creating files in the folder, so only an in-place rewrite can succeed.
    ASSERT_EQ(chmod(QFile::encodeName(dir).constData(), 0555), 0);
    BaudMask = 8;
    // Forked so the setuid below changes only the child. The parent stays able to restore the
    // folder's mode.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Uid 65534 is used only when running as root. Exit code 2 tells a failed setuid apart
        // from a failed save.
        if (geteuid() == 0 && setuid(65534) != 0) {
            _exit(2);
        }
        SaveSysInf();
        // _exit skips the test framework's exit handlers in the child, which would otherwise run
        // twice.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The mode is restored before the ASSERT, so the folder can be cleaned up even when the child
    // failed.
    chmod(QFile::encodeName(dir).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // [Bps]:8 can only have come from the child's save, because the parent last saved 24.
    EXPECT_TRUE(readFile().startsWith("[COM]:\r\n[Bps]:8\r\n"));
}

// The reading stops at "[End]" however much follows: of a file that goes on for 64 MB after
// it, only about a chunk is read.
TEST_F(SysInfFile, ReadingStopsAtTheEndLineOfAHugeFile) {
    {
        QFile f(SysInfPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Bps]:8\r\n[End]\r\n");
        // Extends the file to 64 MiB with zero bytes after the sixteen bytes of text.
        ASSERT_TRUE(f.resize(qint64{64} << 20));
    }
    // The read count is measured as a difference across LoadSysInf. With no counter available the
    // test cannot judge anything, so it stops.
    const std::optional<qint64> before = BytesReadSoFar();
    ASSERT_TRUE(before.has_value());
    LoadSysInf();
    const std::optional<qint64> after = BytesReadSoFar();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(BaudMask, 8);
    // Under 4 MiB read out of 64 MiB shows the reader did not go on to the end of the file.
    EXPECT_LT(*after - *before, qint64{4} << 20);
}

// A file far larger than any settings file, of short lines that carry nothing, with no "[End]"
// (a log written there by mistake): the reading stops within its first MiB instead of going
// through the whole of it, and what came before stays.
TEST_F(SysInfFile, ReadingStopsWithinTheFirstMiBOfAHugeFileOfShortLines) {
    {
        QFile f(SysInfPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Bps]:8\r\n");
        // Each line is 21 bytes, so one write of 65536 lines adds 1,376,256 bytes. The loop stops
        // once at least 16 MiB are written.
        const QByteArray lines = QByteArray("[Note]:nothing kept\r\n").repeated(64 * 1024);
        while (f.size() < qint64{16} << 20) {
            ASSERT_EQ(f.write(lines), lines.size());
        }
        f.write("[Range]:5\r\n[End]\r\n");
    }
    // Marker value: the [Range]:5 line sits at the far end of the file, past the limit, so it must
    // never be reached.
    SearchRange = 33;
    const std::optional<qint64> before = BytesReadSoFar();
    ASSERT_TRUE(before.has_value());
    // Returns false here because the read was cut off before any [End] line.
    EXPECT_FALSE(LoadSysInf());
    const std::optional<qint64> after = BytesReadSoFar();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(BaudMask, 8);
    EXPECT_EQ(SearchRange, 33);
    // At most 1 MiB plus 4096 bytes of slack read in all.
    EXPECT_LE(*after - *before, (qint64{1} << 20) + 4096);
}

// One file to load and the values expected afterwards. A field that should be left alone expects
// its marker value below.
struct LoadCase {
    const char* name;
    QByteArray file; // empty: no file at all
    std::int16_t baud;
    std::int16_t format;
    std::uint8_t range;
    std::int32_t word0;
    std::int32_t word7;
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.name;
}

// Every field starts at a marker value so that "left alone" shows.
constexpr std::int16_t kB = 111;
constexpr std::int16_t kF = 222;
constexpr std::uint8_t kR = 33;
constexpr std::int32_t kW = 4444;

// Reuses the file fixture, so each case also gets fresh shared state and its own folder.
class SysInfLoad : public SysInfFile, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SysInfLoad, TakesWhatItCanAndStops) {
    const LoadCase& c = GetParam();
    // An empty case file means no file is written, which tests loading when there is none.
    if (!c.file.isEmpty()) {
        writeFile(c.file);
    }
    // Markers are set after SetUp's reset, so an expected marker means LoadSysInf did not touch
    // that field.
    BaudMask = kB;
    FormatMask = kF;
    SearchRange = kR;
    LocalEnable[0] = kW;
    LocalEnable[7] = kW;
    LoadSysInf();
    EXPECT_EQ(BaudMask, c.baud);
    EXPECT_EQ(FormatMask, c.format);
    EXPECT_EQ(SearchRange, c.range);
    EXPECT_EQ(LocalEnable[0], c.word0);
    EXPECT_EQ(LocalEnable[7], c.word7);
}

// Same shape as a saved file, with a negative LocalEnable7 so the sign is parsed too.
const QByteArray kExample = "[COM]:\r\n[Bps]:24\r\n[DataFormat]:3\r\n[Range]:0\r\n"
                            "[LocalEnable0]:1\r\n[LocalEnable1]:0\r\n[LocalEnable2]:0\r\n"
                            "[LocalEnable3]:0\r\n[LocalEnable4]:0\r\n[LocalEnable5]:0\r\n"
                            "[LocalEnable6]:0\r\n[LocalEnable7]:-8\r\n[End]\r\n";

// Case names become test names. Traces: a Range of 300 exceeds the uint8 maximum of 255, 40000
// exceeds the int16 maximum of 32767, and 2147483648 is one past the int32 maximum. Each stops the
// load at that line, keeping the values before it. "[COM]:" is 6 bytes, so 6 + 65530 = 65536 is
// exactly the 64 KiB limit, while 65531 goes one byte over.
INSTANTIATE_TEST_SUITE_P(
    Files, SysInfLoad,
    ::testing::Values(
        LoadCase{"Example", kExample, 24, 3, 0, 1, -8}, LoadCase{"NoFile", {}, kB, kF, kR, kW, kW},
        LoadCase{"LfOnly", QByteArray(kExample).replace("\r\n", "\n"), 24, 3, 0, 1, -8},
        LoadCase{"ReorderedWithBlanks",
                 "[Range]:  1\r\n[LocalEnable0]: 5 \r\n[Bps]:   48\r\n[DataFormat]:2  \r\n"
                 "[End]\r\n",
                 48, 2, 1, 5, kW},
        LoadCase{"LaterLineWins", "[Bps]:1\r\n[Bps]:2\r\n[End]\r\n", 2, kF, kR, kW, kW},
        LoadCase{"NoEndLine", "[Bps]:8\r\n[DataFormat]:1\r\n[LocalEnable7]:9", 8, 1, kR, kW, 9},
        LoadCase{"EmptyLineStops", "[Bps]:8\r\n\r\n[DataFormat]:1\r\n[End]\r\n", 8, kF, kR, kW, kW},
        LoadCase{"RangeOutOfRangeStops", "[Bps]:8\r\n[Range]:300\r\n[DataFormat]:1\r\n[End]\r\n", 8,
                 kF, kR, kW, kW},
        LoadCase{"NegativeRangeStops", "[Range]:-1\r\n[Bps]:8\r\n[End]\r\n", kB, kF, kR, kW, kW},
        LoadCase{"MaskOutOfRangeStops", "[Bps]:40000\r\n[DataFormat]:1\r\n[End]\r\n", kB, kF, kR,
                 kW, kW},
        LoadCase{"WordOutOfRangeStops", "[LocalEnable0]:2147483648\r\n[Bps]:8\r\n[End]\r\n", kB, kF,
                 kR, kW, kW},
        LoadCase{"NotANumberStops", "[Bps]:abc\r\n[DataFormat]:1\r\n[End]\r\n", kB, kF, kR, kW, kW},
        LoadCase{"EmptyValueStops", "[Bps]:\r\n[DataFormat]:1\r\n[End]\r\n", kB, kF, kR, kW, kW},
        LoadCase{"BracketLastStops", "[Bps]:8\r\n[Junk]\r\n[DataFormat]:1\r\n[End]\r\n", 8, kF, kR,
                 kW, kW},
        LoadCase{"NoBracketIgnored", "hello\r\n[Bps]:8\r\n[End]\r\n", 8, kF, kR, kW, kW},
        LoadCase{"UnknownAndComKeysIgnored",
                 "[COM]:COM3\r\n[bps]:9\r\n[LocalEnable8]:7\r\n[Bps]:8\r\n[End]\r\n", 8, kF, kR, kW,
                 kW},
        LoadCase{"CrOnly", QByteArray(kExample).replace("\r\n", "\r"), 24, 3, 0, 1, -8},
        // A line end split by the reader's 64 KiB chunks is still one line end.
        LoadCase{"CrLfAcrossAChunk", QByteArray(65535, 'x') + "\r\n[Bps]:8\r\n[End]\r\n", 8, kF, kR,
                 kW, kW},
        LoadCase{"OverlongLineStops",
                 "[Bps]:8\r\n" + QByteArray(200'000, 'x') + "\r\n[DataFormat]:1\r\n[End]\r\n", 8,
                 kF, kR, kW, kW},
        // The line limit, 64 KiB, holds wherever the chunks end.
        LoadCase{"LineAtTheLimitIsRead",
                 "[Bps]:8\r\n[COM]:" + QByteArray(65530, 'y') + "\r\n[DataFormat]:1\r\n[End]\r\n",
                 8, 1, kR, kW, kW},
        LoadCase{"LineOverTheLimitStops",
                 "[Bps]:8\r\n[COM]:" + QByteArray(65531, 'y') + "\r\n[DataFormat]:1\r\n[End]\r\n",
                 8, kF, kR, kW, kW},
        LoadCase{"NothingReadAfterEnd", "[Bps]:8\r\n[End]\r\n[DataFormat]:1\r\n", 8, kF, kR, kW,
                 kW}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace ktrf

// The parameter file: the current layout written to the byte, both layouts read, every
// reading error leaving the images as they were, and the dialog's cancel.

#include "panels/ParamFile.h"

#include "common/SharedState.h"
#include "panels/ModelCatalogue.h"
#include "platform/sim/SimPlatform.h"
#include "support/FileLimits.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace ktrf {
namespace {

// Every test starts from the reset shared images and the V3238T register range. The simulated
// platform answers each file dialog from a queue of paths and records what was asked. All files go
// into a temporary directory that is removed with the fixture.
class ParamFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Checks that never set a register rely on the images this reset leaves, such as DReg[20]
        // being 0 after a refused load.
        ResetSharedState();
        // Fixes the register range that Save writes and the round trip compares against; single
        // tests switch to another model with the same call.
        SetRegRange(QStringLiteral("V3238T"));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A failing ASSERT here returns from this helper only, so the calling test goes on.
    void Write(const QString& path, const QByteArray& content) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray Read(const QString& path) const {
        QFile file(path);
        // A file that cannot be opened reads as empty, so it compares like an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Load(const QByteArray& content) {
        Write(Path("in.ini"), content);
        // Each dialog takes the next answer from the queue; when none is left, the dialog counts
        // as cancelled.
        sim.fileDialogs.answers = {Path("in.ini")};
        return LoadParamFile();
    }

    platform::sim::SimPlatform sim;
    QTemporaryDir dir;
};

TEST_F(ParamFileTest, CurrentLayoutToTheByte) {
    SetRegRange(QStringLiteral("K4210T"));
    // Overrides the model's first register so that a one-digit number shows its padding to five
    // digits, as in "[D00005]".
    DRegStart = 5; // a short number too
    DReg[5] = 5;
    DReg[20] = 150;
    DReg[62] = -10;
    DReg[85] = -32768;
    MReg[64] = true;
    sim.fileDialogs.answers = {Path("out.ini")};
    ASSERT_TRUE(SaveParamFile());

    ASSERT_EQ(sim.fileDialogs.asked.size(), 1U);
    const auto& asked = sim.fileDialogs.asked[0];
    EXPECT_EQ(asked.mode, platform::FileDialogMode::Save);
    EXPECT_EQ(asked.filter, QStringLiteral("(*.ini) |*.ini"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("ini"));
    EXPECT_TRUE(asked.fileName.isEmpty());

    const QByteArray text = Read(Path("out.ini"));
    const QList<QByteArray> lines = text.split('\n');
    // The pieces are the version line, D5..D85 (85 - 5 + 1 = 81 lines), M64..M79 (16 lines),
    // [END], and the empty piece after the final LF. That places D20 at index 1 + 20 - 5 = 16 and
    // M79 at 82 + 15 = 97.
    ASSERT_EQ(lines.size(), 1 + 81 + 16 + 1 + 1); // the last CR LF leaves an empty tail
    EXPECT_EQ(lines.front(), "[V]:2.0\r");
    EXPECT_EQ(lines[1], "[D00005]:5\r");
    EXPECT_EQ(lines[16], "[D00020]:150\r");
    EXPECT_EQ(lines[58], "[D00062]:-10\r");
    EXPECT_EQ(lines[81], "[D00085]:-32768\r");
    // A coil writes True when set and False otherwise, in that capitalisation.
    EXPECT_EQ(lines[82], "[M00064]:True\r");
    EXPECT_EQ(lines[83], "[M00065]:False\r");
    EXPECT_EQ(lines[97], "[M00079]:False\r");
    EXPECT_EQ(lines[98], "[END]\r");
    EXPECT_TRUE(lines.back().isEmpty());
    // Equal CR and LF counts, with each sampled line ending in CR, check that every line ends in
    // CR LF.
    EXPECT_EQ(text.count('\r'), text.count('\n'));
}

TEST_F(ParamFileTest, RoundTripForEveryRange) {
    for (const char* model : {"V3165T", "K4210R", "K7510T"}) {
        SetRegRange(QString::fromLatin1(model));
        for (int i = 0; i < 200; ++i) {
            // Values climb from -32768 at i = 0 in steps of 331, spreading them across the signed
            // range.
            DReg[i] = static_cast<std::int16_t>(i * 331 - 32768);
            // Since 7 leaves 1 modulo 3, this sets every third coil: i = 0, 3, 6 and so on.
            MReg[i] = (i * 7) % 3 == 0;
        }
        const auto d = DReg;
        const auto m = MReg;
        sim.fileDialogs.answers = {Path("rt.ini")};
        ASSERT_TRUE(SaveParamFile()) << model;
        const int lines = static_cast<int>(Read(Path("rt.ini")).count('\n'));
        // One line per register in the model's D and M ranges, plus the version and [END] lines.
        EXPECT_EQ(lines, 1 + (DRegEnd - DRegStart + 1) + (MRegEnd - MRegStart + 1) + 1) << model;
        // Clearing everything before the load lets the loop below tell loaded registers from
        // untouched ones. A file line outside the range would be applied, so zeros there show that
        // Save wrote nothing beyond the range.
        DReg.fill(0);
        MReg.fill(false);
        sim.fileDialogs.answers = {Path("rt.ini")};
        ASSERT_TRUE(LoadParamFile()) << model;
        // The second dialog of each pass belongs to the load and is asked in Open mode.
        EXPECT_EQ(sim.fileDialogs.asked.back().mode, platform::FileDialogMode::Open);
        for (int i = 0; i < 200; ++i) {
            const bool inD = i >= DRegStart && i <= DRegEnd;
            const bool inM = i >= MRegStart && i <= MRegEnd;
            ASSERT_EQ(DReg[i], inD ? d[i] : 0) << model << " D" << i;
            ASSERT_EQ(MReg[i], inM ? m[i] : false) << model << " M" << i;
        }
    }
}

TEST_F(ParamFileTest, CurrentLayoutReading) {
    // The bytes hold embedded NULs, so the array is built with an explicit length that drops only
    // the literal's terminator.
    static constexpr char kBinaryBytes[] = "[V\0\xff\r\n[D\0\0\0\0\0]:\x80\r\n";
    const QByteArray kBinary(kBinaryBytes, sizeof kBinaryBytes - 1);
    // ok is the load's result; d20, m64 and d200 are the images afterwards, starting from 1, false
    // and 0. A d20 still at 1 marks a refused file or a line not applied. Lowercase "true" leaves
    // the coil off, D00200 is applied though outside the range, and 2.5 rounds to 2.
    const struct {
        const char* name;
        QByteArray text;
        bool ok;
        std::int16_t d20;
        bool m64;
        std::int16_t d200;
    } cases[] = {
        {"blanks", "[V]:2.0\r\n[D00020]:  15\r\n[END]\r\n", true, 15, false, 0},
        {"case of True", "[V]:2.0\r\n[M00064]:true\r\n[END]\r\n", true, 1, false, 0},
        {"True", "[V]:2.0\r\n[M00064]:True\r\n[END]\r\n", true, 1, true, 0},
        {"beyond the range", "[V]:2.0\r\n[D00200]:7\r\n[END]\r\n", true, 1, false, 7},
        {"half to even", "[V]:2.0\r\n[D00020]:2.5\r\n[END]\r\n", true, 2, false, 0},
        {"blank number field", "[V]:2.0\r\n[D 20  ]:3\r\n[END]\r\n", true, 3, false, 0},
        {"others passed over", "[V]:9\r\nhello\r\n\r\n[X]:1\r\n[D00020]:4\r\n[END]\r\n", true, 4,
         false, 0},
        {"LF only", "[V]:2.0\n[D00020]:5\n[M00064]:True\n[END]\n", true, 5, true, 0},
        {"CR only", "[V]:2.0\r[D00020]:6\r[END]", true, 6, false, 0},
        {"stops at [END]", "[V]:2.0\r\n[END]\r\n[D00020]:9\r\n", true, 1, false, 0},
        {"no [END]", "[V]:2.0\r\n[D00020]:15\r\n", false, 1, false, 0},
        {"[END] with a blank", "[V]:2.0\r\n[D00020]:15\r\n[END] \r\n", false, 1, false, 0},
        {"value not a number", "[V]:2.0\r\n[D00020]:abc\r\n[END]\r\n", false, 1, false, 0},
        {"value too big", "[V]:2.0\r\n[D00020]:32768\r\n[END]\r\n", false, 1, false, 0},
        {"empty value", "[V]:2.0\r\n[D00020]:\r\n[END]\r\n", false, 1, false, 0},
        {"short line", "[V]:2.0\r\n[M00064]\r\n[END]\r\n", false, 1, false, 0},
        {"number not a number", "[V]:2.0\r\n[Dabcde]:1\r\n[END]\r\n", false, 1, false, 0},
        {"number beyond 65535", "[V]:2.0\r\n[D70000]:1\r\n[END]\r\n", false, 1, false, 0},
        {"comma", "[V]:2.0\r\n[D00020]:1,5\r\n[END]\r\n", false, 1, false, 0},
        {"hundreds of digits", "[V]:2.0\r\n[D00020]:" + QByteArray(300, '7') + "\r\n[END]\r\n",
         false, 1, false, 0},
        {"empty file", "", false, 1, false, 0},
        {"binary", kBinary, false, 1, false, 0},
    };
    for (const auto& c : cases) {
        // Restores the starting values before each case, since a successful case changes them.
        DReg[20] = 1;
        DReg[200] = 0;
        MReg[64] = false;
        EXPECT_EQ(Load(c.text), c.ok) << c.name;
        EXPECT_EQ(DReg[20], c.d20) << c.name;
        EXPECT_EQ(MReg[64], c.m64) << c.name;
        EXPECT_EQ(DReg[200], c.d200) << c.name;
    }
}

// The D20 line is valid and comes before the bad D22 line, yet D20 stays at 0 and D21 keeps 8: a
// reading applies all its lines or none.
TEST_F(ParamFileTest, AFailedReadingLeavesTheImagesAsTheyWere) {
    DReg[21] = 8;
    EXPECT_FALSE(Load("[V]:2.0\r\n[D00020]:15\r\n[D00021]:16\r\n[D00022]:x\r\n[END]\r\n"));
    EXPECT_EQ(DReg[20], 0);
    EXPECT_EQ(DReg[21], 8);
}

TEST_F(ParamFileTest, OlderLayoutReading) {
    // In the older layout the last line read is not applied. With "one line", its only line leaves
    // D20 at 1, while "last line not applied" takes D20 from the first of its two lines. Coils
    // take True in any case, -1 sets one and 0 clears it, and "X0064:False" is accepted too.
    const struct {
        const char* name;
        QByteArray text;
        bool ok;
        std::int16_t d20;
        bool m64;
    } cases[] = {
        {"last line not applied", "D0020=15\r\nD0021=16\r\n", true, 15, false},
        {"one line", "D0020=15\r\n", true, 1, false},
        {"without a last line end", "D0020=15\r\nEND", true, 15, false},
        {"stops at an empty line", "D0020=3\r\n\r\nD0020=4\r\nE\r\n", true, 3, false},
        {"coil True any case", "M0064=tRuE\r\nE\r\n", true, 1, true},
        {"coil number", "M0064=-1\r\nE\r\n", true, 1, true},
        {"coil zero", "M0064=0\r\nE\r\n", true, 1, false},
        {"coil False", "X0064:False\r\nE\r\n", true, 1, false},
        {"coil not a Boolean", "M0064=yes\r\nE\r\n", false, 1, false},
        {"short line", "D002\r\nE\r\n", false, 1, false},
        {"negative number", "D-020=1\r\nE\r\n", false, 1, false},
        {"value too big", "D0020=40000\r\nE\r\n", false, 1, false},
        {"LF only", "D0020=9\nM0064=True\nE\n", true, 9, true},
    };
    for (const auto& c : cases) {
        DReg[20] = 1;
        MReg[64] = false;
        EXPECT_EQ(Load(c.text), c.ok) << c.name;
        EXPECT_EQ(DReg[20], c.d20) << c.name;
        EXPECT_EQ(MReg[64], c.m64) << c.name;
    }
}

TEST_F(ParamFileTest, CancelledDialogsReadAndWriteNothing) {
    DReg[20] = 5;
    // An empty answer cancels the Save dialog, and the Load that follows finds the queue empty;
    // both still return true.
    sim.fileDialogs.answers = {QString()};
    EXPECT_TRUE(SaveParamFile());
    EXPECT_TRUE(LoadParamFile()); // no answer left: cancelled
    EXPECT_EQ(sim.fileDialogs.asked.size(), 2U);
    // Nothing was written into the folder, and D20 keeping 5 shows that nothing was read.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(DReg[20], 5);
}

TEST_F(ParamFileTest, OpenAndWriteFailures) {
    sim.fileDialogs.answers = {Path("missing.ini")};
    EXPECT_FALSE(LoadParamFile());
    sim.fileDialogs.answers = {Path("no/such/dir/out.ini")};
    EXPECT_FALSE(SaveParamFile());
    // A directory fails to load just as a missing file does.
    sim.fileDialogs.answers = {dir.path()}; // a directory
    EXPECT_FALSE(LoadParamFile());
}

TEST_F(ParamFileTest, SaveReplacesAnExistingFileWhole) {
    Write(Path("old.ini"), QByteArray(10000, 'x'));
    sim.fileDialogs.answers = {Path("old.ini")};
    ASSERT_TRUE(SaveParamFile());
    const QByteArray text = Read(Path("old.ini"));
    EXPECT_TRUE(text.startsWith("[V]:2.0\r\n"));
    EXPECT_TRUE(text.endsWith("[END]\r\n"));
    // The 10000 old bytes outnumber the new text, so no 'x' left means the file was truncated
    // rather than partly overwritten.
    EXPECT_FALSE(text.contains('x'));
}

// A folder where no new file can be made, holding a parameter file the user may write: the
// save goes into that file. Root passes every permission check, so an ordinary user saves.
TEST_F(ParamFileTest, SavedInPlaceWhenTheFolderTakesNoNewFile) {
    const QString path = Path("kept.ini");
    Write(path, QByteArray(5000, 'x'));
    DReg[20] = 321;
    const QByteArray folder = QFile::encodeName(dir.path());
    // The file itself stays writable at 0666, while the folder at 0555 takes no new file.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0666), 0);
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    sim.fileDialogs.answers = {path};
    // The lambda's result comes back as an int: 0 means SaveParamFile returned true.
    const int result = testsupport::AsOrdinaryUser([] { return SaveParamFile() ? 0 : 1; });
    // Restores the folder's permissions before any check, so the temporary directory can still be
    // removed whichever expectation fails.
    chmod(folder.constData(), 0755);
    EXPECT_EQ(result, 0);
    const auto images = std::make_unique<ParamImages>();
    images->d = DReg;
    images->m = MReg;
    // The file must match, byte for byte, what WriteParamText makes from the current images and
    // range, so none of the 5000 old bytes remain.
    EXPECT_EQ(Read(path), WriteParamText(*images, DRegStart, DRegEnd, MRegStart, MRegEnd));
    EXPECT_TRUE(Read(path).contains("[D00020]:321\r\n"));
}

TEST_F(ParamFileTest, ValuesPolledWhileTheDialogIsOpenAreKept) {
    // Runs while the dialog is open, standing for a poll that changes D3.
    sim.fileDialogs.whileOpen = [](const platform::FileDialogRequest&) { DReg[3] = 77; };
    EXPECT_TRUE(Load("[V]:2.0\r\n[D00020]:15\r\n[END]\r\n"));
    // D3 is not in the file, so its new value shows that the file's lines go onto the images as
    // they stand after the dialog closes.
    EXPECT_EQ(DReg[3], 77);
    EXPECT_EQ(DReg[20], 15);
}

TEST_F(ParamFileTest, HugeFilesAndLongLines) {
    // Tens of MB of lines that are passed over, then a value and the end: the reader takes it,
    // holding no more than a chunk and a line. No parameter file is that large, so Open
    // refuses the same text as a file before reading it.
    QByteArray big;
    big.reserve(21 * 1024 * 1024);
    big += "[V]:2.0\r\n";
    const QByteArray filler = "; a comment line that the reader passes over\r\n";
    while (big.size() < 20 * 1024 * 1024) {
        big += filler;
    }
    // One line of 5 MiB with no line end in it.
    big += QByteArray(5 * 1024 * 1024, 'z') + "\r\n"; // one very long line
    big += "[D00020]:42\r\n[END]\r\n";
    QBuffer text(&big);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    auto images = std::make_unique<ParamImages>();
    // Read straight from a device, the text is accepted, long line and all, and D20 is taken.
    EXPECT_TRUE(ReadParamText(text, *images));
    EXPECT_EQ(images->d[20], 42);
    // The same bytes as a file are refused, and the shared images keep D20 at 0.
    EXPECT_FALSE(Load(big));
    EXPECT_EQ(DReg[20], 0);
    // A register line too long to be one.
    EXPECT_FALSE(Load("[V]:2.0\r\n[D00020]:1" + QByteArray(100000, ' ') + "\r\n[END]\r\n"));
}

// A device that never ends, like one picked in the dialog by mistake.
class Endless final : public QIODevice {
public:
    // Opens itself read-only at construction, so it can be handed to the reader at once.
    explicit Endless(QByteArray pattern) : pattern_(std::move(pattern)) {
        open(QIODevice::ReadOnly);
    }
    // A sequential device gives the reader no size to stop at.
    bool isSequential() const override { return true; }
    // Counts every byte handed out, so the test can bound how much the reader pulled.
    qint64 read_ = 0;

protected:
    qint64 readData(char* data, qint64 size) override {
        for (qint64 i = 0; i < size; ++i) {
            // Indexes by the running total, so the pattern carries on unbroken across calls of any
            // size.
            data[i] = pattern_[static_cast<qsizetype>((read_ + i) % pattern_.size())];
        }
        read_ += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray pattern_;
};

// Each pattern repeats forever: NUL bytes, the current layout's version line, or one older-layout
// register line.
TEST(ParamFileReader, EndlessInputFailsInsteadOfHanging) {
    for (const QByteArray& pattern :
         {QByteArray(1, '\0'), QByteArray("[V]:2.0\r\n"), QByteArray("D0020=1\r\n")}) {
        Endless device(pattern);
        auto images = std::make_unique<ParamImages>();
        EXPECT_FALSE(ReadParamText(device, *images));
        // The reader must give up within 65 MiB of input rather than read on forever.
        EXPECT_LE(device.read_, 65 * 1024 * 1024);
    }
}

TEST(ParamFileFields, GetRegNoAndGetRegValue) {
    // From the cases, the number is the five characters from index 2 of the line, trimmed,
    // wherever the prefix appears. The value is everything from index 9, trimmed. A line shorter
    // than 9 characters has no value and one of exactly 9 has an empty value. A missing prefix
    // gives empty strings for both.
    const struct {
        const char* prefix;
        const char* line;
        const char* no;
        std::optional<const char*> value;
    } cases[] = {
        {"[D", "[D00020]:150", "00020", "150"},
        {"[D", "[D00020]:  15  ", "00020", "15"},
        {"[M", "[M00064]:True", "00064", "True"},
        {"[D", "[M00064]:True", "", ""},      // prefix absent
        {"[D", "x[D00020]:1", "D0002", ":1"}, // anywhere in the line
        {"[D", "[D 12  ]:7", "12", "7"},
        {"[D", "[D00020]", "00020", std::nullopt}, // too short for a value
        {"[D", "[D00020]:", "00020", ""},
    };
    for (const auto& c : cases) {
        const QString prefix = QString::fromLatin1(c.prefix);
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(GetRegNo(prefix, line), QString::fromLatin1(c.no)) << c.line;
        const auto value = GetRegValue(prefix, line);
        // Presence is compared first, so a missing value and an empty one are told apart.
        ASSERT_EQ(value.has_value(), c.value.has_value()) << c.line;
        if (value) {
            EXPECT_EQ(*value, QString::fromLatin1(*c.value)) << c.line;
        }
    }
}

} // namespace
} // namespace ktrf

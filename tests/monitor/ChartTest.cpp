// The chart panel: axes, the history plot of a data-log file, the cursor readout and the
// manual save.

#include "MonitorFixture.h"
#include "SaveTrials.h"
#include "monitor/ChartPicture.h"
#include "monitor/DataLogFile.h"

#include <QFile>
#include <QLabel>
#include <QMouseEvent>

namespace ktrf {
namespace {

// Drives the monitor form's chart; the helpers write data-log files into the simulated program
// folder and open them through the history command with a canned file-dialog answer.
class MonitorChart : public MonitorFixture {
protected:
    // A data log of `n` records: pen 1 holds 900 throughout, pen 2 rises by one per record,
    // pens 3 and 4 are 0 and pen 5 is -3.
    QString writeLog(int n, int interval, const char* name = "log.dat") {
        // Four header lines, then n records of five values, one per CRLF line, then [End]; n = 2
        // gives 900, 250, 0, 0, -3, 900, 251, 0, 0, -3, the body expected in the full-disk test.
        QByteArray text = "[project]:x\r\n[version]:y\r\n[Number]:" + QByteArray::number(n) +
                          "\r\n[T-T]:" + QByteArray::number(interval) + "\r\n";
        for (int i = 0; i < n; ++i) {
            for (int v : {900, 250 + i, 0, 0, -3}) {
                text += QByteArray::number(v) + "\r\n";
            }
        }
        text += "[End]\r\n";
        return writeFile(name, text);
    }
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = sim.programDir.path() + QLatin1Char('/') + QString::fromLatin1(name);
        QFile f(path);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void; QFile closes on destruction, so the bytes are written before the form reads them.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void history(const QString& answer) {
        // The form's file dialog returns `answer`; an empty string takes the cancel path.
        sim.fileDialogs.answers = {answer};
        form->Command10_Click();
    }
    QStringList minuteLabels() const {
        QStringList out;
        for (QLabel* l : form->Label4) {
            out << l->text();
        }
        return out;
    }
};

TEST_F(MonitorChart, LoadSetsTheScaleAxesAndPens) {
    EXPECT_EQ(ChartScale, 2.0);
    EXPECT_EQ(form->GridStepX, 900);
    QStringList y;
    for (QLabel* l : form->LabelY) {
        y << l->text();
    }
    EXPECT_EQ(y, (QStringList{"-60", "0", "60", "120", "180", "240"}));
    // Each y label is centred on its grid line, one fifth of the chart apart.
    const int bottom = form->PictureZ->geometry().bottom() + 1;
    EXPECT_NEAR(form->LabelY[0]->geometry().center().y(), bottom, 1);
    EXPECT_NEAR(form->LabelY[5]->geometry().center().y(), form->PictureZ->geometry().top(), 1);
    QStringList minutes;
    // Fifteen minute labels 0, 15, ... 210; the last lies past the frame's right edge and stays
    // hidden.
    for (int k = 0; k < 15; ++k) {
        minutes << QString::number(15 * k);
    }
    EXPECT_EQ(minuteLabels(), minutes);
    EXPECT_FALSE(form->Label4[14]->isVisibleTo(form->Frame10)); // past the right edge
    EXPECT_TRUE(form->Label4[13]->isVisibleTo(form->Frame10));
    EXPECT_EQ(PenColor, (std::array<std::uint8_t, 5>{4, 10, 5, 6, 9}));
    EXPECT_FALSE(form->Frame10->isVisibleTo(form.get()));
    // Command5 shows Frame10 and Command8 hides it again.
    form->Command5_Click();
    EXPECT_TRUE(form->Frame10->isVisibleTo(form.get()));
    form->Command8_Click();
    EXPECT_FALSE(form->Frame10->isVisibleTo(form.get()));
}

TEST_F(MonitorChart, HistoryPlotsTheLogAndTheCursorReadsItBack) {
    history(writeLog(400, 500));
    ASSERT_TRUE(sim.boxes.shown.empty());
    ASSERT_EQ(sim.fileDialogs.asked.size(), 1u);
    EXPECT_EQ(sim.fileDialogs.asked[0].filter, QStringLiteral("数据文件(*.dat) |*.dat"));
    EXPECT_EQ(SampleCount, 400);
    EXPECT_EQ(LogTT, 500);
    // Labels scale with T-T: 15 * 1 * 500 / 1000 gives 7.5 for the second label here.
    EXPECT_EQ(minuteLabels().mid(0, 4), (QStringList{"0", "7.5", "15", "22.5"}));

    // Pen 1 at 900 lies at H - (900 + 600) / 3000 * H: half way down the chart, in its colour;
    // samples run one per twip, so 400 samples cover about 27 pixels.
    const QImage& img = form->PictureZ->Drawing();
    // (900 + 600) / 3000 = 0.5, so pen 1 lies on the middle row; the search allows one row either
    // way for rounding.
    const int mid = static_cast<int>(img.height() / 2.0);
    bool found = false;
    for (int dy = -1; dy <= 1; ++dy) {
        found = found || QColor(img.pixel(10, mid + dy)) == PaletteColor(4);
    }
    EXPECT_TRUE(found);
    // Column 40 lies beyond the roughly 27 pixels the 400 samples cover.
    for (int y = 0; y < img.height(); ++y) {
        EXPECT_NE(QColor(img.pixel(40, y)), PaletteColor(4))
            << "nothing past the samples, row " << y;
    }

    const QImage before = img.copy();
    // Cursor x 300 reads record 300, whose pen 2 is 250 + 300 = 550.
    form->PictureZ_MouseMove(0, 0, 300, 10);
    EXPECT_EQ(form->Label21->text(), QStringLiteral("Time=300  1:900  2:550  3:0  4:0  5:-3"));
    EXPECT_EQ(form->PictureZ->CursorLineX(), 300);
    form->PictureZ_MouseMove(0, 0, 399, 10);
    EXPECT_EQ(form->Label21->text(), QStringLiteral("Time=399  1:900  2:649  3:0  4:0  5:-3"));
    // Past the last record or left of the first, the readout keeps the record 399 values it last
    // showed while the cursor line still follows x.
    for (double x : {400.0, 5000.0, -1.0}) {
        form->PictureZ_MouseMove(0, 0, x, 10);
        EXPECT_EQ(form->Label21->text(), QStringLiteral("Time=399  1:900  2:649  3:0  4:0  5:-3"));
        EXPECT_EQ(form->PictureZ->CursorLineX(), x);
    }
    EXPECT_EQ(form->PictureZ->Drawing(), before) << "the cursor is drawn over the stored image";
}

// The scale runs from -600 on the bottom edge to 2400 on the top edge: both edges are drawn
// on the picture, each in its pen's colour.
TEST_F(MonitorChart, ValuesOnTheEdgesOfTheScaleAreDrawnOnThePicture) {
    // 100 records with pen 1 at -600 and pen 2 at 2400, the two ends of the scale.
    QByteArray text = "[project]:x\r\n[version]:y\r\n[Number]:100\r\n[T-T]:1000\r\n";
    for (int i = 0; i < 100; ++i) {
        text += "-600\r\n2400\r\n0\r\n0\r\n0\r\n";
    }
    history(writeFile("edges.dat", text));
    ASSERT_EQ(SampleCount, 100);
    const QImage& img = form->PictureZ->Drawing();
    // Looks for the colour in the first six columns of one row.
    const auto rowHas = [&img](int y, const QColor& color) {
        for (int x = 0; x < 6; ++x) {
            if (QColor(img.pixel(x, y)) == color) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(rowHas(img.height() - 1, PaletteColor(PenColor[0]))) << "-600, the bottom edge";
    EXPECT_TRUE(rowHas(0, PaletteColor(PenColor[1]))) << "2400, the top edge";
}

TEST_F(MonitorChart, MouseMovesOverTheChartReachTheReadoutInChartUnits) {
    history(writeLog(400, 1000));
    // Pixel 20 is twip 300 on a chart 12855 twips across.
    const QPointF at(20.0 * form->PictureZ->width() / 857.0, 5);
    QMouseEvent move(QEvent::MouseMove, at, form->PictureZ->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event goes through Qt's event path rather than the handler called directly.
    QCoreApplication::sendEvent(form->PictureZ, &move);
    EXPECT_EQ(form->Label21->text(), QStringLiteral("Time=300  1:900  2:550  3:0  4:0  5:-3"));
}

TEST_F(MonitorChart, AFailedReadLeavesTheHeldSamplesAndTheChart) {
    history(writeLog(100, 1000));
    const QImage drawn = form->PictureZ->Drawing().copy();
    const std::int16_t pen2 = DataLog[1][50];

    // Three records need 15 values; the fifteenth, 40000, lies outside the std::int16_t range the
    // samples are held in.
    QByteArray bad = "a\r\nb\r\n[Number]:3\r\n[T-T]:20\r\n";
    for (int i = 0; i < 14; ++i) {
        bad += "7\r\n";
    }
    bad += "40000\r\n";
    // A bad value, a missing file and a header claiming 86403 records with no values must each
    // show one error box and leave the held samples, T-T and picture unchanged.
    for (const QString& path : {writeFile("bad.dat", bad), sim.programDir.path() + "/none.dat",
                                writeFile("big.dat", "a\r\nb\r\n[Number]:86403\r\n[T-T]:1\r\n")}) {
        sim.boxes.shown.clear();
        history(path);
        ASSERT_EQ(sim.boxes.shown.size(), 1u);
        EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  无法打开文件!   "));
        EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("错误提示"));
        EXPECT_EQ(SampleCount, 100);
        EXPECT_EQ(LogTT, 1000);
        EXPECT_EQ(DataLog[0][0], 900);
        EXPECT_EQ(DataLog[1][50], pen2);
        EXPECT_EQ(form->PictureZ->Drawing(), drawn);
    }
}

TEST_F(MonitorChart, ACancelledHistoryDrawsTheHeldSamplesAgain) {
    history(writeLog(100, 1000));
    const QImage drawn = form->PictureZ->Drawing().copy();
    // The changed T-T shows that the labels are recomputed on redraw, while the picture still
    // matches the first drawing.
    LogTT = 2000;            // the labels are recomputed from what is held
    form->Command11_Click(); // the hidden redraw: empty grid, no samples
    EXPECT_EQ(SampleCount, 0);
    // Command11 cleared the count, so it is put back before the cancelled history redraws the held
    // samples.
    SampleCount = 100;
    history(QString());
    EXPECT_EQ(form->PictureZ->Drawing(), drawn);
    EXPECT_EQ(SampleCount, 100);
    EXPECT_EQ(minuteLabels().mid(0, 3), (QStringList{"0", "30", "60"}));
}

TEST_F(MonitorChart, ASingleRecordIsHeldButNotPlottedNorSaved) {
    const QImage empty = form->PictureZ->Drawing().copy();
    history(writeLog(1, 1000));
    EXPECT_EQ(SampleCount, 1);
    EXPECT_EQ(form->PictureZ->Drawing(), empty);
    form->Command9_Click();
    // The one dialog asked is the history dialog; a save of fewer than two records is refused
    // before any dialog opens.
    EXPECT_TRUE(sim.fileDialogs.asked.size() == 1u) << "no save dialog";
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  当前记录少于2个无法保存！         "));
    EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("错误提示       "));
}

TEST_F(MonitorChart, ManualSaveWritesWhatWasRead) {
    // Leading space, a decimal and -32768 test the parser; the saved copy shows 2.5 read as 2, and
    // a T-T of 0 makes every minute label 0.
    QByteArray text = "[project]:Other\r\n[version]:7\r\n[Number]:2\r\n[T-T]:0\r\n";
    for (const char* v : {" 1", "2.5", "-3", "4", "5", "6", "7", "8", "9", "-32768"}) {
        text += QByteArray(v) + "\r\n";
    }
    history(writeFile("in.dat", text));
    ASSERT_EQ(SampleCount, 2);
    EXPECT_EQ(minuteLabels(), QStringList(15, QStringLiteral("0")));
    const QString out = sim.programDir.path() + QStringLiteral("/out.dat");
    sim.fileDialogs.answers = {out};
    form->Command9_Click();
    EXPECT_EQ(sim.fileDialogs.asked.back().mode, platform::FileDialogMode::Save);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved header always carries the program's own project and version lines, not those read.
    EXPECT_EQ(f.readAll(), QByteArray("[project]:Vendaro Data\r\n[version]:1.0.0\r\n[Number]:2\r\n"
                                      "[T-T]:0\r\n1\r\n2\r\n-3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n"
                                      "-32768\r\n[End]\r\n"));

    // A path in a folder that does not exist must fail with a single error box.
    sim.fileDialogs.answers = {sim.programDir.path() + QStringLiteral("/no/folder/x.dat")};
    form->Command9_Click();
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("保存失败！    "));
}

TEST_F(MonitorChart, ManualSaveOnAFullDiskOrInAFolderWithoutRoomForNewFiles) {
    history(writeLog(2, 1000));
    ASSERT_EQ(SampleCount, 2);
    // Runs the save under the full-disk and in-place conditions of SaveTrials, given the bytes a
    // successful save writes and the log's file name.
    TrySavingOnAFullDiskAndInPlace(
        sim, [this] { form->Command9_Click(); },
        "[project]:Vendaro Data\r\n[version]:1.0.0\r\n[Number]:2\r\n[T-T]:1000\r\n"
        "900\r\n250\r\n0\r\n0\r\n-3\r\n900\r\n251\r\n0\r\n0\r\n-3\r\n[End]\r\n",
        "log.dat");
}

} // namespace
} // namespace ktrf

#include "common/SharedState.h"
#include "platform/QtLanguage.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormErr.h"
#include "search/SearchFiles.h"
#include "search/SelCom.h"
#include "search/StartupFlow.h"
#include "search/frmStart.h"
#include "support/FrameCrossings.h"
#include "support/PortListLook.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace ktrf {
namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A left click as the user makes it: press and release over the middle of the widget.
void Click(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        FindErrMsg.clear();
        ShowSearchWindow = [this] {
            ++searchWindowShown;
            comNameAtShow = ComName;
        };
    }
    void TearDown() override {
        delete frmStart::Loaded();
        delete SelCom::Loaded();
        delete FormErr::Loaded();
        FlushDeletes();
        ShowSearchWindow = nullptr;
        FindErrMsg.clear();
        (void)platform::UseQtLanguage(platform::QtLanguage::English);
    }

    platform::sim::SimPlatform sim;
    int searchWindowShown = 0;
    QString comNameAtShow;
};

struct LanguageCase {
    const char* name;
    bool byWord; // the word under the flag rather than the flag
    int index;
    std::int16_t language;
    const char16_t* findErrMsg;
    const char16_t* selComTitle;
    const char16_t* frameTitle;
    const char16_t* scan;
    const char16_t* ok;
    const char16_t* errTitle;
    const char16_t* qtOk; // Qt's own OK button of a message box
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.name;
}

// In the program's fonts and either language, no frame's border or caption runs through the
// words inside it: the start window's, and the port choice's.
TEST_F(Startup, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    for (const int index : {0, 1}) {
        SCOPED_TRACE(index);
        QPointer<frmStart> start = frmStart::Show();
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::DrawingFaults(*start), QStringList());
        Click(start->Label2[index]);
        SelCom* sel = SelCom::Loaded();
        ASSERT_NE(sel, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::DrawingFaults(*sel), QStringList());
        TearDown();
        SetUp();
    }
}

class LanguageChoice : public Startup, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, SetsLanguageAndHandsOverToThePortChoice) {
    const LanguageCase& c = GetParam();
    QPointer<frmStart> start = frmStart::Show();
    EXPECT_EQ(start->windowTitle(), "KTRF");

    Click(c.byWord ? static_cast<QWidget*>(start->Label2[c.index])
                   : static_cast<QWidget*>(start->imgLogo[c.index]));

    EXPECT_EQ(Language, c.language);
    EXPECT_EQ(FindErrMsg, QString::fromUtf16(c.findErrMsg));
    SelCom* sel = SelCom::Loaded();
    ASSERT_NE(sel, nullptr);
    EXPECT_TRUE(sel->isVisible());
    EXPECT_EQ(sel->windowTitle(), QString::fromUtf16(c.selComTitle));
    EXPECT_EQ(sel->Frame1->title(), QString::fromUtf16(c.frameTitle));
    EXPECT_EQ(sel->Command4->text(), QString::fromUtf16(c.scan));
    EXPECT_EQ(sel->Command2->text(), QString::fromUtf16(c.ok));

    // The start window is gone, without ending the program.
    EXPECT_EQ(frmStart::Loaded(), nullptr);
    ASSERT_FALSE(start.isNull()); // still under the click's own handler
    EXPECT_FALSE(start->isVisible());
    FlushDeletes();
    EXPECT_TRUE(start.isNull());
    EXPECT_EQ(sim.programEnd.endCalls, 0);

    // The error window of a later search speaks the same language.
    FormErr* err = FormErr::Show();
    EXPECT_EQ(err->windowTitle(), QString::fromUtf16(c.errTitle));
    EXPECT_EQ(err->Label1->text(), QString::fromUtf16(c.findErrMsg));

    // So do Qt's own buttons and dialogs.
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(), QMessageBox::Ok);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf16(c.qtOk));
}

INSTANTIATE_TEST_SUITE_P(
    Start, LanguageChoice,
    ::testing::Values(LanguageCase{"ChineseFlag", false, 0, 0, u"搜索配置错误,请重新设置! ",
                                   u"选择串口", u"串口号", u"扫描可用串口", u"确定", u"错误警告",
                                   u"确定"},
                      LanguageCase{"ChineseWord", true, 0, 0, u"搜索配置错误,请重新设置! ",
                                   u"选择串口", u"串口号", u"扫描可用串口", u"确定", u"错误警告",
                                   u"确定"},
                      LanguageCase{"BritishFlag", false, 1, 1,
                                   u"Search format error, please reset.", u"Serial port selection",
                                   u"Serial port number", u"Scan", u"OK", u"Error", u"OK"},
                      LanguageCase{"EnglishWord", true, 1, 1, u"Search format error, please reset.",
                                   u"Serial port selection", u"Serial port number", u"Scan", u"OK",
                                   u"Error", u"OK"}),
    [](const ::testing::TestParamInfo<LanguageCase>& p) { return std::string(p.param.name); });

TEST_F(Startup, ThirdPictureIsNoChoice) {
    frmStart* start = frmStart::Show();
    Click(start->imgLogo[2]);
    EXPECT_EQ(frmStart::Loaded(), start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(SelCom::Loaded(), nullptr);
    EXPECT_EQ(Language, 0);
    EXPECT_TRUE(FindErrMsg.isEmpty());
}

// Writes `text` to a new file at `path`, making its folders.
void WriteFile(const QString& path, const QByteArray& text) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// The first window every user sees names this program, its maker and where its documentation
// is, with nothing left of a template's stand-ins.
TEST_F(Startup, TheStartWindowNamesTheProgramItsMakerAndItsDocumentation) {
    const testsupport::ProgramFonts fonts;
    // Run where it was built: the program in build/, the README of its sources above it.
    const QString sources = sim.programDir.dir.filePath(QStringLiteral("ktrf"));
    sim.programDir.folder = sources + QStringLiteral("/build");
    ASSERT_TRUE(QDir().mkpath(sim.programDir.folder));
    WriteFile(sources + QStringLiteral("/README.md"), "# KTRF\n");
    frmStart* start = frmStart::Show();
    const auto whole = [](const QLabel* line) {
        return line->toolTip().isEmpty() ? line->text() : line->toolTip();
    };
    const QString maker = whole(start->lblCompany[0]);
    const QString documentation = whole(start->lblCompany[1]);
    EXPECT_EQ(maker, MakerLine());
    EXPECT_TRUE(maker.contains(QStringLiteral("KTRF"))) << maker.toStdString();
    for (const QString& line : {maker, documentation}) {
        for (const char* standIn : {"company name", "example", "www.", "http"}) {
            EXPECT_FALSE(line.contains(QLatin1String(standIn), Qt::CaseInsensitive))
                << line.toStdString();
        }
    }
    EXPECT_EQ(documentation,
              QStringLiteral("Documentation: ") + sources + QStringLiteral("/README.md"));
}

// A program folder with no README beside it or above it: the line says where the file belongs.
TEST_F(Startup, WithoutAReadmeTheStartWindowSaysWhereItBelongs) {
    sim.programDir.folder = sim.programDir.dir.filePath(QStringLiteral("copy/bin"));
    ASSERT_TRUE(QDir().mkpath(sim.programDir.folder));
    const frmStart* start = frmStart::Show();
    EXPECT_EQ(start->lblCompany[1]->text(),
              QStringLiteral("Documentation: README.md with the program's sources"));
    EXPECT_TRUE(start->lblCompany[1]->toolTip().isEmpty());
}

// A path too long for the line loses its middle to Qt's own ellipsis, "…" on the line's
// baseline, never "⋯" or a "…" raised to mid-height; the tip holds the whole path.
TEST_F(Startup, TheStartWindowShortensALongReadmePathWithQtsEllipsis) {
    const testsupport::ProgramFonts fonts;
    const QString sources = sim.programDir.dir.filePath(
        QStringLiteral("a/folder/with/a/rather/long/name/for/the/sources/of/the/program/that/"
                       "does/not/fit/on/the/line/of/the/start/window/ktrf"));
    sim.programDir.folder = sources;
    WriteFile(sources + QStringLiteral("/README.md"), "# KTRF\n");
    const QLabel* line = frmStart::Show()->lblCompany[1];
    const QString whole =
        QStringLiteral("Documentation: ") + sources + QStringLiteral("/README.md");
    EXPECT_EQ(line->toolTip(), whole);
    EXPECT_NE(line->text(), whole);
    EXPECT_TRUE(line->text().contains(QChar(0x2026))) << line->text().toStdString();
    EXPECT_FALSE(line->text().contains(QChar(0x22EF))) << line->text().toStdString();
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("Documentation: ")));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("/README.md")));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
    // Drawn on the baseline, as a full stop is: a CJK face draws it raised, at mid-height.
    const QFontMetrics metrics = line->fontMetrics();
    EXPECT_NEAR(metrics.boundingRect(QChar(0x2026)).bottom(),
                metrics.boundingRect(QLatin1Char('.')).bottom(), 1)
        << "the ellipsis is drawn in " << QFontInfo(line->font()).family().toStdString();
}

TEST(StartWindowLines, TheDocumentationLineNamesOnlyAReadmeThatIsThere) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString readme = folder.filePath(QStringLiteral("README.md"));
    WriteFile(readme, "# KTRF\n");
    const QString empty = folder.filePath(QStringLiteral("empty/README.md"));
    WriteFile(empty, {});
    const QString aFolder = folder.filePath(QStringLiteral("docs/README.md"));
    ASSERT_TRUE(QDir().mkpath(aFolder));
    const QString elsewhere = QStringLiteral("Documentation: README.md with the program's sources");
    const struct {
        QString readme;
        QString line;
    } cases[] = {
        {readme, QStringLiteral("Documentation: ") + readme},
        {folder.filePath(QStringLiteral("gone/README.md")), elsewhere},
        {aFolder, elsewhere},
        {empty, elsewhere},
        {QString(), elsewhere},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DocumentationLine(c.readme), c.line) << c.readme.toStdString();
    }
}

// The README is looked for beside the program, then in the folder above (a program in a build
// tree); only a plain file with something in it counts.
TEST(StartWindowLines, TheReadmeIsBesideTheProgramOrAboveIt) {
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString top = folder.path();
    WriteFile(top + QStringLiteral("/beside/bin/README.md"), "# KTRF\n");
    WriteFile(top + QStringLiteral("/above/README.md"), "# KTRF\n");
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/above/build")));
    WriteFile(top + QStringLiteral("/both/README.md"), "# KTRF\n");
    WriteFile(top + QStringLiteral("/both/build/README.md"), "# KTRF\n");
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/aFolder/build/README.md")));
    WriteFile(top + QStringLiteral("/aFolder/README.md"), "# KTRF\n");
    WriteFile(top + QStringLiteral("/empty/build/README.md"), {});
    WriteFile(top + QStringLiteral("/empty/README.md"), {});
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/fifo/build")));
    ASSERT_EQ(mkfifo(QFile::encodeName(top + QStringLiteral("/fifo/README.md")).constData(), 0600),
              0);
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/none/build")));
    const struct {
        const char* program;
        const char* readme; // nullptr: none
    } cases[] = {
        {"/beside/bin", "/beside/bin/README.md"},
        {"/above/build", "/above/README.md"},
        {"/above/build/", "/above/README.md"},
        {"/both/build", "/both/build/README.md"},
        {"/aFolder/build", "/aFolder/README.md"},
        {"/empty/build", nullptr},
        {"/fifo/build", nullptr},
        {"/none/build", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgramReadme(top + QLatin1String(c.program)),
                  c.readme != nullptr ? top + QLatin1String(c.readme) : QString())
            << c.program;
    }
    EXPECT_EQ(ProgramReadme(QString()), QString());
}

// The three pictures are drawn, in colour (not a grey stand-in), each unlike the others, and
// stand with every line of text clear of the frame's lines; no text is cut.
TEST_F(Startup, ThePicturesAreDrawnAndEverythingStandsClearOfTheFrame) {
    const testsupport::ProgramFonts fonts;
    frmStart* start = frmStart::Show();
    QCoreApplication::processEvents();
    std::vector<QImage> pictures;
    for (const ClickLabel* img : start->imgLogo) {
        SCOPED_TRACE(img->objectName().toStdString());
        const QPixmap picture = img->pixmap();
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), img->size());
        const QImage image = picture.toImage();
        int coloured = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                coloured += c.alpha() == 255 && c.hsvSaturation() > 100 ? 1 : 0;
            }
        }
        EXPECT_GT(coloured, image.width() * image.height() / 4);
        for (const QImage& other : pictures) {
            EXPECT_NE(image, other);
        }
        pictures.push_back(image);
    }
    const QRect inside = start->Frame1->rect().adjusted(12, 12, -12, -12);
    for (const QWidget* child : start->Frame1->findChildren<QWidget*>()) {
        EXPECT_TRUE(inside.contains(child->geometry()))
            << child->objectName().toStdString() << " touches the frame";
    }
    const std::array<const QLabel*, 4> lines{start->Label2[0], start->Label2[1],
                                             start->lblCompany[0], start->lblCompany[1]};
    for (const QLabel* line : lines) {
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width())
            << line->objectName().toStdString() << " is cut";
        EXPECT_LE(line->fontMetrics().height(), line->contentsRect().height())
            << line->objectName().toStdString() << " is cut";
    }
}

TEST_F(Startup, ClosingTheStartWindowWithoutAChoiceEndsTheProgram) {
    frmStart::Show()->close();
    EXPECT_EQ(sim.programEnd.endCalls, 1);
    EXPECT_EQ(SelCom::Loaded(), nullptr);
}

TEST_F(Startup, ClosingThePortChoiceWithoutAChoiceEndsTheProgram) {
    SelCom::Show()->close();
    EXPECT_EQ(sim.programEnd.endCalls, 1);
    EXPECT_EQ(searchWindowShown, 0);
    EXPECT_TRUE(ComName.isEmpty());
}

TEST_F(Startup, EmptyPortListThenScanAfterPluggingIn) {
    sim.ports.deviceNames.clear();
    SelCom* sel = SelCom::Show();
    EXPECT_EQ(sel->Combo1->count(), 0);

    // Nothing to confirm, and nothing can be typed in instead: OK does nothing.
    EXPECT_FALSE(sel->Combo1->isEditable());
    sel->Command2->click();
    EXPECT_EQ(SelCom::Loaded(), sel);
    EXPECT_TRUE(ComName.isEmpty());
    EXPECT_EQ(searchWindowShown, 0);

    sim.ports.deviceNames = {"USB Serial Port (COM33)", "Built-in port (COM1)"};
    sel->Command4->click();
    ASSERT_EQ(sel->Combo1->count(), 2);
    EXPECT_EQ(sel->Combo1->currentText(), "USB Serial Port (COM33)");

    sel->Command2->click();
    EXPECT_EQ(ComName, "USB Serial Port (COM33)");
    EXPECT_EQ(searchWindowShown, 1);
    EXPECT_EQ(comNameAtShow, ComName); // the search window loads with the port already set
    EXPECT_EQ(SelCom::Loaded(), nullptr);
    EXPECT_EQ(sim.programEnd.endCalls, 0);
}

TEST_F(Startup, ScanReplacesTheListAndSelectsItsFirstEntry) {
    sim.ports.deviceNames = {"Adapter A (COM3)", "Adapter B (COM4)"};
    SelCom* sel = SelCom::Show();
    sel->Combo1->setCurrentIndex(1);
    sim.ports.deviceNames = {"Adapter C (COM7)"};
    sel->Command4->click();
    ASSERT_EQ(sel->Combo1->count(), 1);
    EXPECT_EQ(sel->Combo1->currentText(), "Adapter C (COM7)");
}

// A port entry longer than the box: closed, the box keeps the COM number whole and the start of
// the device name, leaving out its middle; open, it shows every entry whole; OK takes the whole
// entry.
TEST_F(Startup, ThePortChoiceKeepsTheComNumberWholeAndOpensWideEnough) {
    const testsupport::ProgramFonts fonts;
    const QStringList entries{
        QStringLiteral("Simulated RS-485 bus with three temperature modules on pts/7 (COM200)"),
        QStringLiteral("ttyS0 (COM1)"),
        QStringLiteral("USB to UART bridge controller (COM33)"),
    };
    sim.ports.deviceNames = entries;
    // The program's own style, and one whose open list is only as wide as the box.
    for (const QString& style : {QApplication::style()->name(), QStringLiteral("windows")}) {
        SCOPED_TRACE(style.toStdString());
        SelCom* sel = SelCom::Show();
        ASSERT_EQ(sel->Combo1->count(), entries.size());
        EXPECT_EQ(testsupport::PortListFaults(*sel->Combo1, style), QStringList());
        sel->Combo1->setCurrentIndex(0);
        sel->Command2->click();
        EXPECT_EQ(ComName, entries[0]);
        FlushDeletes();
        ComName.clear();
    }
}

TEST_F(Startup, OkTakesTheChosenEntry) {
    sim.ports.deviceNames = {"Adapter A (COM3)", "Adapter B (COM4) extra"};
    SelCom* sel = SelCom::Show();
    sel->Combo1->setCurrentIndex(1);
    sel->Command2->click();
    EXPECT_EQ(ComName, "Adapter B (COM4)");
    EXPECT_EQ(searchWindowShown, 1);
}

} // namespace
} // namespace ktrf

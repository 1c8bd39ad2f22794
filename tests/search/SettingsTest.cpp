#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/LocalStation.h"
#include "search/SearchFiles.h"
#include "search/SerialPortSettings.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <gtest/gtest.h>
#include <memory>

namespace ktrf {
namespace {

// Windows closed with deleteLater are destroyed only when these events run. Tests call this after
// close() so the next open gets a fresh window.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SearchSettingsWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSharedState();
        // Stands in for the search window, which disables itself before opening the settings.
        opener = std::make_unique<QWidget>();
        opener->show();
    }
    void TearDown() override {
        delete LocalStation::Loaded();
        delete SerialPortSettings::Loaded();
        FlushDeletes();
    }

    SerialPortSettings* openSettings() {
        // The settings window enables the opener again when it closes, after OK or otherwise.
        opener->setEnabled(false);
        return SerialPortSettings::Show(opener.get());
    }
    // Tests that close without OK expect no file to exist.
    bool fileExists() const { return QFile::exists(SysInfPath()); }
    QByteArray fileText() const {
        QFile f(SysInfPath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    platform::sim::SimPlatform sim;
    std::unique_ptr<QWidget> opener;
};

TEST_F(SearchSettingsWindows, SettingsShowTheMasksAndRange) {
    struct Case {
        std::int16_t baud;
        std::int16_t format;
        std::uint8_t range;
    };
    // Bit k of each mask drives box k. Baud 24 = 0b11000 checks boxes 3 and 4 (19200 and 9600),
    // and format 8 checks only box 3. Any nonzero range, such as 7, selects the partial option.
    for (const Case& c : {Case{24, 3, 0}, Case{0x3F, 0x0F, 1}, Case{0, 0, 7}, Case{1, 8, 0}}) {
        BaudMask = c.baud;
        FormatMask = c.format;
        SearchRange = c.range;
        SerialPortSettings* w = openSettings();
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(w->Check1[k]->isChecked(), ((c.baud >> k) & 1) != 0) << "baud box " << k;
        }
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(w->Check2[k]->isChecked(), ((c.format >> k) & 1) != 0) << "format box " << k;
        }
        EXPECT_EQ(w->OptionFW[0]->isChecked(), c.range == 0);
        EXPECT_EQ(w->OptionFW[1]->isChecked(), c.range != 0);
        w->close();
        FlushDeletes();
    }
}

TEST_F(SearchSettingsWindows, SettingsOkSavesWhatIsChecked) {
    // Written to the file as it stands (5) although the picker is never opened.
    LocalEnable[0] = 5;
    SerialPortSettings* w = openSettings();
    w->Check1[3]->setChecked(true); // 19200
    w->Check1[4]->setChecked(true); // 9600
    w->Check2[0]->setChecked(true);
    w->Check2[1]->setChecked(true);
    w->OptionFW[0]->setChecked(true);
    // OK stores the boxes in the masks, writes every setting to the file as CRLF lines, closes the
    // window and enables the opener.
    w->Command2->click();

    // Baud boxes 3 and 4 give 8 + 16 = 24; format boxes 0 and 1 give 1 + 2 = 3.
    EXPECT_EQ(BaudMask, 24);
    EXPECT_EQ(FormatMask, 3);
    EXPECT_EQ(SearchRange, 0);
    // The file holds eight LocalEnable words, 0 to 7, and ends with [End].
    EXPECT_EQ(fileText(), QByteArray("[COM]:\r\n[Bps]:24\r\n[DataFormat]:3\r\n[Range]:0\r\n"
                                     "[LocalEnable0]:5\r\n[LocalEnable1]:0\r\n[LocalEnable2]:0\r\n"
                                     "[LocalEnable3]:0\r\n[LocalEnable4]:0\r\n[LocalEnable5]:0\r\n"
                                     "[LocalEnable6]:0\r\n[LocalEnable7]:0\r\n[End]\r\n"));
    EXPECT_EQ(SerialPortSettings::Loaded(), nullptr);
    EXPECT_TRUE(opener->isEnabled());

    // Nothing chosen is saved as it stands; the partial range is saved as 1.
    w = openSettings();
    for (QCheckBox* b : w->Check1) {
        b->setChecked(false);
    }
    w->OptionFW[1]->setChecked(true);
    w->Command2->click();
    EXPECT_EQ(BaudMask, 0);
    EXPECT_EQ(FormatMask, 3);
    EXPECT_EQ(SearchRange, 1);
}

TEST_F(SearchSettingsWindows, ClosingTheSettingsWithoutOkSavesNothing) {
    BaudMask = 1;
    // The checked box is dropped when the window closes, and no file is created.
    SerialPortSettings* w = openSettings();
    w->Check1[5]->setChecked(true);
    w->close();
    EXPECT_EQ(BaudMask, 1);
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(opener->isEnabled());
    EXPECT_EQ(SerialPortSettings::Loaded(), nullptr);
}

TEST_F(SearchSettingsWindows, CaptionsFollowTheLanguage) {
    struct Case {
        std::int16_t language;
        const char16_t* title;
        const char16_t* baudFrame;
        const char16_t* format3;
        const char16_t* local;
        const char16_t* ok;
        const char16_t* pickerTitle;
        const char16_t* clear;
        const char16_t* pickerOk;
    };
    // Both languages are checked on both windows; baud labels such as 115200 stay the same in
    // each.
    for (const Case& c :
         {Case{0, u"搜索设置", u"搜索波特率选择", u"e,8,1  8位数据位,1位停止位,偶校验",
               u"部分范围选择", u"确 定", u"局部搜索站号选择", u"清除", u"确  认"},
          Case{1, u"Search Settings", u"Baud rate selection",
               u"e,8,1   8-bit data,1-bit stop,even parity check", u"Local selection", u"OK",
               u"Local station number selection", u"Clr", u"OK"}}) {
        Language = c.language;
        SerialPortSettings* w = openSettings();
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(w->Frame3->title(), QString::fromUtf16(c.baudFrame));
        EXPECT_EQ(w->Check2[3]->text(), QString::fromUtf16(c.format3));
        EXPECT_EQ(w->CommandFW->text(), QString::fromUtf16(c.local));
        EXPECT_EQ(w->Command2->text(), QString::fromUtf16(c.ok));
        EXPECT_EQ(w->Check1[0]->text(), "115200");
        w->CommandFW->click();
        LocalStation* p = LocalStation::Loaded();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->windowTitle(), QString::fromUtf16(c.pickerTitle));
        EXPECT_EQ(p->CommandClr->text(), QString::fromUtf16(c.clear));
        EXPECT_EQ(p->OK->text(), QString::fromUtf16(c.pickerOk));
        // The picker closes first, because the settings window refuses to close while the picker
        // is open.
        p->close();
        w->close();
        FlushDeletes();
    }
}

// In the program's fonts and either language, no frame's border or caption runs through the
// text of the boxes inside it, and every frame and box is whole.
TEST_F(SearchSettingsWindows, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    // Language is shared state; the guard restores 0 even when an ASSERT leaves the loop early.
    const auto restore = qScopeGuard([] { Language = 0; });
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        SCOPED_TRACE(language);
        Language = language;
        SerialPortSettings* w = openSettings();
        QCoreApplication::processEvents();
        // An empty list means DrawingFaults found no overlap.
        EXPECT_EQ(testsupport::DrawingFaults(*w), QStringList());
        w->CommandFW->click();
        LocalStation* p = LocalStation::Loaded();
        ASSERT_NE(p, nullptr);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::DrawingFaults(*p), QStringList());
        p->close();
        w->close();
        FlushDeletes();
    }
}

TEST_F(SearchSettingsWindows, PickerShowsTheMapWithStationOneAlwaysOn) {
    // Station n is bit (n-1)%32 of word (n-1)/32. Station 3 is bit 2 of word 0, station 32 is bit
    // 31 (the sign bit, hence the cast), and station 255 is bit 30 of word 7.
    LocalEnable[0] = static_cast<std::int32_t>(0x80000004u); // stations 3 and 32, not 1
    LocalEnable[7] = 0x40000000;                             // station 255
    SerialPortSettings* w = openSettings();
    w->CommandFW->click();
    LocalStation* p = LocalStation::Loaded();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Check1[0]->text(), "001");
    EXPECT_EQ(p->Check1[254]->text(), "255");
    // Station 1's box is checked and locked even though bit 0 of word 0 is clear.
    EXPECT_FALSE(p->Check1[0]->isEnabled());
    for (int i = 0; i < LocalStation::kBoxes; ++i) {
        const bool expected = i == 0 || i == 2 || i == 31 || i == 254;
        EXPECT_EQ(p->Check1[static_cast<std::size_t>(i)]->isChecked(), expected) << "box " << i;
    }
}

TEST_F(SearchSettingsWindows, PickerAllClearAndOk) {
    struct Case {
        const char* name;
        bool all;
        bool clear;
        std::array<std::int32_t, 8> words;
    };
    // All sets stations 1 to 255. Words 0 to 6 get all 32 bits (-1) and word 7 gets bits 0 to 30
    // (0x7FFFFFFF), since 8 × 32 = 256 bits run one past station 255.
    const std::array<std::int32_t, 8> allWords{-1, -1, -1, -1, -1, -1, -1, 0x7FFFFFFF};
    for (const Case& c :
         {Case{"All", true, false, allWords}, Case{"Clear", false, true, {1, 0, 0, 0, 0, 0, 0, 0}},
          Case{"AllThenClear", true, true, {1, 0, 0, 0, 0, 0, 0, 0}}}) {
        // A ninth word, 99, lies past the picker's eight and must come through untouched.
        LocalEnable = {0, 0, 0, 6, 0, 0, 0, 0, 99};
        BaudMask = 2;
        SerialPortSettings* w = openSettings();
        w->Check1[0]->setChecked(true); // shown, not saved: the picker saves the masks as set
        w->CommandFW->click();
        LocalStation* p = LocalStation::Loaded();
        ASSERT_NE(p, nullptr);
        if (c.all) {
            p->CommandAllSel->click();
        }
        if (c.clear) {
            p->CommandClr->click();
            // Clear leaves station 1 checked, so a cleared map saves as 1.
            EXPECT_TRUE(p->Check1[0]->isChecked()) << c.name;
        }
        // OK writes the map to LocalEnable and to the file, closes the picker and enables the
        // settings window again.
        p->OK->click();
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(LocalEnable[k], c.words[k]) << c.name << " word " << k;
        }
        EXPECT_EQ(LocalEnable[8], 99) << c.name;
        const QByteArray text = fileText();
        EXPECT_TRUE(
            text.contains(QByteArray("[LocalEnable0]:") + QByteArray::number(c.words[0]) + "\r\n"))
            << c.name;
        // The file keeps BaudMask 2, not the box checked on the settings window.
        EXPECT_TRUE(text.contains("[Bps]:2\r\n")) << c.name;
        EXPECT_EQ(LocalStation::Loaded(), nullptr);
        EXPECT_TRUE(w->isEnabled());
        w->close();
        FlushDeletes();
    }
}

TEST_F(SearchSettingsWindows, PickerOkAlwaysSavesStationOne) {
    // Station 1 missing from an edited file, station 32 picked by the user.
    LocalEnable[0] = 0;
    SerialPortSettings* w = openSettings();
    w->CommandFW->click();
    LocalStation* p = LocalStation::Loaded();
    p->Check1[31]->setChecked(true);
    p->OK->click();
    // Station 1 is forced in on OK: 0x80000000 | 1 = 0x80000001, written as the signed value
    // -2147483647.
    EXPECT_EQ(LocalEnable[0], static_cast<std::int32_t>(0x80000001u));
    EXPECT_TRUE(fileText().contains("[LocalEnable0]:-2147483647\r\n"));
}

TEST_F(SearchSettingsWindows, EnablingChain) {
    SerialPortSettings* w = openSettings();
    EXPECT_FALSE(opener->isEnabled());
    EXPECT_TRUE(w->isEnabled()); // not a child of the disabled search window
    EXPECT_TRUE(w->isWindow());

    w->CommandFW->click();
    LocalStation* p = LocalStation::Loaded();
    ASSERT_NE(p, nullptr);
    // While the picker is open the settings window is disabled and the picker itself stays
    // enabled.
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(p->isEnabled());
    EXPECT_TRUE(p->isVisible());

    // The settings window cannot be closed while the picker is open.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(SerialPortSettings::Loaded(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(opener->isEnabled());

    // Closing the picker by its close box enables the settings window, and saves nothing.
    EXPECT_TRUE(p->close());
    EXPECT_EQ(LocalStation::Loaded(), nullptr);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(opener->isEnabled());
    EXPECT_FALSE(fileExists());

    // Only once the picker is gone does the settings window close and enable the opener. Loaded()
    // is checked after deferred deletions run.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(opener->isEnabled());
    FlushDeletes();
    EXPECT_EQ(SerialPortSettings::Loaded(), nullptr);
}

// The picker writes the file on its own OK, so closing the settings window without OK does not
// undo it. Box 1 plus the forced station 1 give 3.
TEST_F(SearchSettingsWindows, PickerOkSurvivesClosingTheSettingsWithoutOk) {
    SerialPortSettings* w = openSettings();
    w->CommandFW->click();
    LocalStation::Loaded()->Check1[1]->setChecked(true);
    LocalStation::Loaded()->OK->click();
    w->close();
    EXPECT_EQ(LocalEnable[0], 3);
    // Zeroed so that a 3 seen next can only come from LoadSysInf reading the file.
    LocalEnable[0] = 0;
    LoadSysInf();
    EXPECT_EQ(LocalEnable[0], 3);
}

// The opener is destroyed while the settings window is still open, and closing must still succeed.
TEST_F(SearchSettingsWindows, OpenerGoneBeforeTheWindowCloses) {
    SerialPortSettings* w = openSettings();
    opener.reset();
    EXPECT_TRUE(w->close());
}

} // namespace
} // namespace ktrf

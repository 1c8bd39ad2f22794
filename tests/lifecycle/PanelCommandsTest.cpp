// Save, Download and Open of a parameter window, end to end on the simulated module.

#include "LifecycleFixture.h"
#include "support/FileLimits.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace ktrf::lifecycle {
namespace {

using Fault = testsupport::SimModule::Fault;

const QString kInputMessage = QStringLiteral("存在非法设定字符或者超过允许的上下限!   ");

class CommandsTest : public LifecycleTest {
protected:
    TestPanel* OpenReady(const char* model = "V3165T", int responseDelayMs = 0) {
        AddModule(model, responseDelayMs);
        TestPanel* w = Open();
        if (w == nullptr || !UntilReady()) {
            return nullptr;
        }
        Tick();
        return w;
    }
    QString FilePath(const char* name) const {
        return sim.programDir.path() + QLatin1Char('/') + QString::fromLatin1(name);
    }
    static QStringList FileLines(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    }
};

TEST_F(CommandsTest, DownloadShowsProgressWritesTheRangeAndEnablesTheWindowAgain) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    w->Box(1)->setText(QStringLiteral("500"));
    w->Check(0)->setChecked(true);
    const auto from = sim.line.sent().size();

    w->Button(1)->click();
    EXPECT_EQ(CommStep, 1);
    EXPECT_FALSE(SetCommReq);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(w->Frame10()->isHidden());
    EXPECT_EQ(w->Bar()->maximum(), (99 - 20) + (79 - 64) + 2);
    EXPECT_EQ(w->Bar()->value(), 0);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("1"));
    EXPECT_EQ(ModuleBaud[0], 19200);
    EXPECT_EQ(ModuleFormat[0], QStringLiteral("n,8,1"));

    ASSERT_TRUE(AdvanceUntil([w] { return w->Bar()->value() > 0; }, 2000));
    EXPECT_FALSE(w->isEnabled());
    ASSERT_TRUE(UntilIdle());
    Tick();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(w->Frame10()->isHidden());
    EXPECT_EQ(module->core.reg(20), 500);
    EXPECT_TRUE(module->core.coil(64));
    const auto blocks = Sent(0x10, from);
    ASSERT_EQ(blocks.size(), 3u); // 20..51, 52..83, 84..99
    ASSERT_EQ(Sent(0x0F, from).size(), 1u);
}

// A download that the module did not accept, block or change frame, says so once it has
// ended, and leaves what was typed on screen for another try.
TEST_F(CommandsTest, DownloadWithoutAcceptedRepliesSaysSoOnceItEnds) {
    const struct Case {
        const char* name;
        Fault fault;
        int times;       // blocks the fault lasts; -1: for silentMs
        double silentMs; // then the module answers again
        bool change;     // with a new station: the change frame goes first
        std::int16_t language;
        bool failed;
    } cases[] = {
        {"answered", Fault::None, 0, 0, false, 0, false},
        {"answered with a change", Fault::None, 0, 0, true, 1, false},
        {"silent for 3 s", Fault::Silent, -1, 3000, false, 0, true},
        {"silent for 3 s, English", Fault::Silent, -1, 3000, false, 1, true},
        {"first block rejected", Fault::BadCrc, 1, 0, false, 0, true},
        {"coil block from another station", Fault::OtherStation, 1, 0, false, 0, true},
        {"change frame answered short", Fault::Short, 1, 0, true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Language = c.language;
        sim.boxes.shown.clear();
        int stepsAtBox = 0;
        sim.boxes.whileOpen = [&stepsAtBox](const platform::MsgBoxRequest&) {
            stepsAtBox += CommStep;
        };
        TestPanel* w = OpenReady();
        ASSERT_NE(w, nullptr);
        w->Box(1)->setText(QStringLiteral("500"));
        if (c.change) {
            w->Box(0)->setText(QStringLiteral("7"));
        }
        const auto heardBefore = module->heard.size();
        w->CommandSaveDown_Click(1);
        ASSERT_EQ(CommStep, 1);
        if (c.fault == Fault::OtherStation) {
            // Three register blocks answered, then the coil block is not.
            ASSERT_TRUE(AdvanceUntil(
                [&] {
                    return std::count_if(module->heard.begin() + heardBefore, module->heard.end(),
                                         [](const QByteArray& b) { return b.at(1) == 0x10; }) == 3;
                },
                5000));
            module->misbehave(c.fault, c.times);
        } else {
            module->misbehave(c.fault, c.times);
        }
        if (c.silentMs > 0) {
            sim.clock.advanceMs(c.silentMs);
            module->misbehave(Fault::None);
        }
        ASSERT_TRUE(UntilIdle());
        Tick(3);
        EXPECT_EQ(stepsAtBox, 0) << "said before the download ended";
        ASSERT_FALSE(w->closed());
        EXPECT_TRUE(w->isEnabled());
        EXPECT_TRUE(w->Frame10()->isHidden());
        EXPECT_FALSE(DownloadFailed);
        if (!c.failed) {
            EXPECT_TRUE(sim.boxes.shown.empty());
            EXPECT_EQ(module->core.reg(20), 500);
            continue;
        }
        ASSERT_EQ(sim.boxes.shown.size(), 1u);
        EXPECT_EQ(sim.boxes.shown[0].text, c.language == 0 ? QStringLiteral("下载失败！")
                                                           : QStringLiteral("Download failed."));
        EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
        EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
        if (!c.change) {
            EXPECT_EQ(w->Box(1)->text(), QStringLiteral("500"));
        }
    }
    sim.boxes.whileOpen = nullptr;
    Language = 0;
}

// The reply to a poll sent just before the click must not replace the values collected.
TEST_F(CommandsTest, DownloadWritesWhatThePanelHeldAtTheClick) {
    TestPanel* w = OpenReady("V3165T", 60);
    ASSERT_NE(w, nullptr);
    w->Box(1)->setText(QStringLiteral("432"));
    const auto before = sim.line.sent().size();
    ASSERT_TRUE(AdvanceUntil(
        [&] {
            const auto& s = sim.line.sent();
            return s.size() > before && s.back().bytes.at(1) == 0x03 && s.back().bytes.at(3) == 0;
        },
        5000));
    w->CommandSaveDown_Click(1);
    ASSERT_EQ(CommStep, 1);
    ASSERT_TRUE(AdvanceUntil([] { return DReg[20] == 60; }, 1000)); // the late reply came
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(module->core.reg(20), 432);
}

TEST_F(CommandsTest, CommunicationChangeMovesTheModuleAndTheRow) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    // "05" differs from the row's "1" as text; the row gets the register's plain number.
    w->Box(0)->setText(QStringLiteral("05"));
    w->List(1)->setCurrentIndex(3); // 9600
    w->Box(48)->setText(QStringLiteral("20"));
    w->List(2)->setCurrentIndex(3); // e,8,1
    w->Box(1)->setText(QStringLiteral("250"));

    w->CommandSaveDown_Click(1);
    EXPECT_EQ(CommStep, 1);
    EXPECT_TRUE(SetCommReq);
    EXPECT_EQ(RespDelay, 20);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("5"));
    EXPECT_EQ(ModuleBaud[0], 3);
    EXPECT_EQ(ModuleFormat[0], QStringLiteral("3"));
    EXPECT_EQ(CommChangeOldAddr, QStringLiteral("1"));
    EXPECT_EQ(CommChangeOldBaud, 19200);
    EXPECT_EQ(CommChangeOldFormat, QStringLiteral("n,8,1"));

    ASSERT_TRUE(UntilIdle(30'000));
    Tick();
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(module->core.station(), 5);
    EXPECT_EQ(module->core.line().toString(), QStringLiteral("9600,e,8,1"));
    EXPECT_EQ(module->core.responseDelayMs(), 20);
    EXPECT_EQ(module->core.reg(20), 250);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("5"));
    EXPECT_EQ(ModuleBaud[0], 9600);
    EXPECT_EQ(ModuleFormat[0], QStringLiteral("e,8,1"));

    // Filling again after the reopen, then ready on answers at the new settings.
    EXPECT_TRUE(w->filling());
    ASSERT_TRUE(UntilReady(20'000));
    const auto& last = sim.line.sent().back();
    EXPECT_EQ(last.settings.toString(), QStringLiteral("9600,e,8,1"));
    EXPECT_EQ(static_cast<int>(last.bytes.at(0)), 5);
    EXPECT_FALSE(w->closed());
    EXPECT_EQ(w->Box(0)->text(), QStringLiteral("5"));
}

// What was answered at the old settings says nothing of the module at the new ones: the
// window fills again until every register and coil has been read there.
TEST_F(CommandsTest, FillingAfterACommunicationChangeWaitsForAnswersAtTheNewSettings) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    ASSERT_GT(RangeAnswered, 0);
    w->Box(0)->setText(QStringLiteral("5"));
    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(AdvanceUntil([] { return CommStep == 62; }, 10'000));
    EXPECT_EQ(RangeAnswered, 0);

    // The module stops answering once the download is done: the scan still counts its
    // cycles, but nothing read at the new settings ends the filling.
    ASSERT_TRUE(UntilIdle(10'000));
    module->misbehave(Fault::Silent);
    ASSERT_TRUE(AdvanceUntil([] { return ReadCycles >= 2; }, 4500));
    Tick();
    ASSERT_FALSE(w->closed());
    EXPECT_TRUE(w->filling());
    EXPECT_TRUE(w->ButtonsDisabled());
    module->misbehave(Fault::None);
}

// The row gets the station as the register holds it, whatever way the number was typed; the
// change test compares the typed text, so each of these is a change.
TEST_F(CommandsTest, NewStationGoesIntoTheRowAsAPlainNumber) {
    for (const char* typed : {"05", "5.4", "+5", " 5"}) {
        SCOPED_TRACE(typed);
        TearDown();
        SetUp();
        TestPanel* w = OpenReady();
        ASSERT_NE(w, nullptr);
        w->Box(0)->setText(QString::fromLatin1(typed));
        w->CommandSaveDown_Click(1);
        ASSERT_EQ(CommStep, 1);
        EXPECT_TRUE(SetCommReq);
        EXPECT_EQ(ModuleAddr[0], QStringLiteral("5"));
        EXPECT_EQ(ModuleBaud[0], 4);
        EXPECT_EQ(ModuleFormat[0], QStringLiteral("0"));
    }
}

// Nothing else gets a window out of a change whose reopen keeps failing: the watchdog closes
// it although it is disabled.
TEST_F(CommandsTest, WatchdogClosesAWindowStuckInACommunicationChange) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    search->hide();
    w->Box(0)->setText(QStringLiteral("6"));
    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(AdvanceUntil([] { return CommStep == 50; }, 3000));
    sim.line.setHeldElsewhere(1, true);
    ASSERT_TRUE(AdvanceUntil([] { return CommStep == 61; }, 3000));
    EXPECT_FALSE(w->isEnabled());
    w->close();
    EXPECT_FALSE(w->closed());
    ASSERT_TRUE(AdvanceUntil([this] { return !panel || panel->closed(); }, 8000));
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(CommStep, 0);
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("6"));
    EXPECT_EQ(sim.programEnd.endCalls, 0);
    sim.line.setHeldElsewhere(1, false);
}

// The same with the reopen's message left open: the watchdog closes the window inside the
// box's loop, the window is deleted there (as a real nested loop delivers its deferred
// delete), and the box, which belongs to no window, returns to the engine's tick afterwards.
TEST_F(CommandsTest, WatchdogClosesAWindowUnderTheReopenMessage) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    search->hide();
    w->Box(0)->setText(QStringLiteral("6"));
    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(AdvanceUntil([] { return CommStep == 50; }, 3000));
    sim.line.setHeldElsewhere(1, true);
    bool deletedInside = false;
    bool searchShownInside = false;
    bool boxOpen = false;
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        if (boxOpen) {
            return; // a later reopen's message, shown by a tick inside this one
        }
        boxOpen = true;
        sim.clock.advanceMs(6000); // the user leaves the box open
        deletedInside = panel.isNull();
        searchShownInside = search->isVisible();
    };
    ASSERT_TRUE(AdvanceUntil([this] { return panel.isNull(); }, 8000));
    EXPECT_TRUE(deletedInside);
    EXPECT_TRUE(searchShownInside);
    ASSERT_FALSE(sim.boxes.shown.empty());
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  串口被占用！         "));
    EXPECT_EQ(LoadedTxComm(), nullptr);
    EXPECT_EQ(CommStep, 0);
    sim.boxes.whileOpen = nullptr;
    sim.line.setHeldElsewhere(1, false);
}

TEST_F(CommandsTest, ModelWithoutCommunicationRegistersRefusesTheChange) {
    TestPanel* w = OpenReady("V3338T");
    ASSERT_NE(w, nullptr);
    w->Box(0)->setText(QStringLiteral("7"));
    const auto from = sim.line.sent().size();
    w->CommandSaveDown_Click(1);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("无法设置该型号通信参数"));
    EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("KTRF"));
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(CommStep, 0);
    EXPECT_FALSE(SetCommReq);
    EXPECT_EQ(ModuleAddr[0], QStringLiteral("1"));
    EXPECT_EQ(ModuleBaud[0], 19200);
    EXPECT_EQ(ModuleFormat[0], QStringLiteral("n,8,1"));
    EXPECT_TRUE(w->isEnabled());
    sim.clock.advanceMs(3000);
    EXPECT_TRUE(Sent(0x10, from).empty());
    EXPECT_EQ(sim.programEnd.endCalls, 0);
    EXPECT_FALSE(w->closed());
}

TEST_F(CommandsTest, LowBaudRateIsRefusedForSaveAndDownload) {
    struct Case {
        int index;
        std::int16_t language;
        const char16_t* text;
    };
    for (const Case c :
         {Case{0, 0, u"波特率设置过低 "}, Case{1, 1, u"The baud rate is set too low "}}) {
        SCOPED_TRACE(c.index);
        TearDown();
        SetUp();
        TestPanel* w = OpenReady();
        ASSERT_NE(w, nullptr);
        Language = c.language;
        w->List(1)->setCurrentIndex(1); // 2400
        sim.boxes.shown.clear();
        w->CommandSaveDown_Click(c.index);
        ASSERT_EQ(sim.boxes.shown.size(), 1u);
        EXPECT_EQ(sim.boxes.shown[0].text, QString::fromUtf16(c.text));
        EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
        EXPECT_TRUE(sim.fileDialogs.asked.empty());
        EXPECT_EQ(CommStep, 0);
        EXPECT_TRUE(w->isEnabled());
    }
}

// The input check runs before anything else; a pending request ends the click silently.
TEST_F(CommandsTest, InputCheckAndPendingRequests) {
    struct Case {
        const char* box1;
        bool pending;
        int index;
        bool message;
    };
    const Case cases[] = {
        {"abc", false, 0, true}, {"1001", false, 1, true}, {"abc", true, 1, true},
        {"12", true, 0, false},  {"12", true, 1, false},   {"12", true, 2, false},
    };
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box1) + " " + std::to_string(c.index));
        ASSERT_TRUE(UntilIdle());
        w->Box(1)->setText(QString::fromLatin1(c.box1));
        if (c.pending) {
            w->CommandAT_Click(0);
            ASSERT_EQ(CommStep, 10);
        }
        sim.boxes.shown.clear();
        sim.fileDialogs.asked.clear();
        w->CommandSaveDown_Click(c.index);
        ASSERT_EQ(sim.boxes.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(sim.boxes.shown[0].text, kInputMessage);
        }
        EXPECT_TRUE(sim.fileDialogs.asked.empty());
        EXPECT_EQ(CommStep, c.pending ? 10 : 0);
        EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(CommandsTest, OtherIndexesDoNothing) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    for (const int index : {-1, 3}) {
        w->CommandSaveDown_Click(index);
    }
    EXPECT_TRUE(sim.boxes.shown.empty());
    EXPECT_TRUE(sim.fileDialogs.asked.empty());
    EXPECT_EQ(CommStep, 0);
}

// What the user typed is what the file holds, although the poll goes on under the dialog;
// Open brings it back onto every control.
TEST_F(CommandsTest, SaveAndOpenRoundTripKeepTheEditsThroughAPoll) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    w->Box(1)->setText(QStringLiteral("555"));
    w->Check(0)->setChecked(true);
    const QString path = FilePath("params.ini");
    sim.fileDialogs.answers = {path};
    int polledDuring = 0;
    sim.fileDialogs.whileOpen = [&](const platform::FileDialogRequest&) {
        const auto before = sim.line.sent().size();
        sim.clock.advanceMs(3000);
        polledDuring = static_cast<int>(sim.line.sent().size() - before);
        EXPECT_EQ(DReg[20], 60); // the poll brought the module's value meanwhile
    };
    w->CommandSaveDown_Click(0);
    sim.fileDialogs.whileOpen = nullptr;
    EXPECT_GT(polledDuring, 0);
    ASSERT_EQ(sim.fileDialogs.asked.size(), 1u);
    EXPECT_EQ(sim.fileDialogs.asked[0].mode, platform::FileDialogMode::Save);
    EXPECT_EQ(sim.fileDialogs.asked[0].filter, QStringLiteral("(*.ini) |*.ini"));
    const QStringList lines = FileLines(path);
    EXPECT_TRUE(lines.contains(QStringLiteral("[D00020]:555")));
    EXPECT_TRUE(lines.contains(QStringLiteral("[M00064]:True")));
    EXPECT_TRUE(sim.boxes.shown.empty());

    // Later the panel shows other values; Open puts the file's back on every control.
    w->Box(1)->setText(QStringLiteral("9"));
    w->Check(0)->setChecked(false);
    sim.fileDialogs.answers = {path};
    w->CommandSaveDown_Click(2);
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("555"));
    EXPECT_TRUE(w->Check(0)->isChecked());
    EXPECT_TRUE(sim.boxes.shown.empty());
    // And a Download sends them.
    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(UntilIdle());
    EXPECT_EQ(module->core.reg(20), 555);
    EXPECT_TRUE(module->core.coil(64));
}

TEST_F(CommandsTest, OpenCancelledRepaintsFromTheImagesAndAFailureSaysSo) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    w->Box(1)->setText(QStringLiteral("42"));
    w->CommandSaveDown_Click(2);
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("60"));
    EXPECT_TRUE(sim.boxes.shown.empty());

    const QString path = FilePath("broken.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[V]:2.0\r\n[D00020]:xyz\r\n[END]\r\n");
    f.close();
    w->Box(1)->setText(QStringLiteral("43"));
    sim.fileDialogs.answers = {path};
    Language = 1;
    w->CommandSaveDown_Click(2);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("Open failed. "));
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("43"));
}

// A file far larger than any parameter file, however good its start, is refused before it is
// read, with the open failure message of either language.
TEST_F(CommandsTest, OpenOfAHugeFileSaysOpenFailed) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    const QString path = FilePath("huge.ini");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[V]:2.0\r\n[D00020]:42\r\n[END]\r\n");
        ASSERT_TRUE(f.resize(qint64{300} << 20)); // sparse: no room taken
    }
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        sim.boxes.shown.clear();
        w->Box(1)->setText(QStringLiteral("43"));
        sim.fileDialogs.answers = {path};
        w->CommandSaveDown_Click(2);
        ASSERT_EQ(sim.boxes.shown.size(), 1u);
        EXPECT_EQ(sim.boxes.shown[0].text,
                  language == 0 ? QStringLiteral("打开失败!   ") : QStringLiteral("Open failed. "));
        EXPECT_EQ(w->Box(1)->text(), QStringLiteral("43"));
        EXPECT_NE(DReg[20], 42);
    }
}

TEST_F(CommandsTest, SaveFailureSaysSo) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    sim.fileDialogs.answers = {FilePath("no-such-folder/params.ini")};
    w->CommandSaveDown_Click(0);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("保存失败!   "));
}

// A disk that fills up during the save: the message, and the old file byte for byte.
TEST_F(CommandsTest, SaveOntoAFullDiskSaysSoAndKeepsTheOldFile) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    const QString path = FilePath("params.ini");
    const auto bytes = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    sim.fileDialogs.answers = {path};
    w->CommandSaveDown_Click(0);
    ASSERT_TRUE(sim.boxes.shown.empty());
    const QByteArray before = bytes();
    ASSERT_GT(before.size(), 1000);

    w->Box(1)->setText(QStringLiteral("42"));
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        sim.boxes.shown.clear();
        sim.fileDialogs.answers = {path};
        {
            const testsupport::FullDisk full(100);
            ASSERT_TRUE(full.ok());
            w->CommandSaveDown_Click(0);
        }
        ASSERT_EQ(sim.boxes.shown.size(), 1u);
        EXPECT_EQ(sim.boxes.shown[0].text,
                  language == 0 ? QStringLiteral("保存失败!   ") : QStringLiteral("Save failed. "));
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(QDir(sim.programDir.path()).entryList({QStringLiteral("params*")}, QDir::Files),
                  QStringList{QStringLiteral("params.ini")});
    }
}

// The watchdog may close the window while its own dialog is open: the close waits for the
// handler to return, and the handler touches nothing once it is back.
TEST_F(CommandsTest, WatchdogDuringAnOpenDialogClosesAfterTheHandler) {
    TestPanel* w = OpenReady();
    ASSERT_NE(w, nullptr);
    search->hide();
    bool aliveInside = false;
    sim.fileDialogs.whileOpen = [&](const platform::FileDialogRequest&) {
        module->misbehave(Fault::Silent);
        sim.clock.advanceMs(6000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInside = !panel.isNull() && panel->closed();
    };
    w->Box(1)->setText(QStringLiteral("42"));
    w->CommandSaveDown_Click(2);
    sim.fileDialogs.whileOpen = nullptr;
    EXPECT_TRUE(aliveInside);
    ASSERT_FALSE(panel.isNull());
    EXPECT_EQ(w->Box(1)->text(), QStringLiteral("42")); // no repaint after the close
    EXPECT_TRUE(search->isVisible());
    EXPECT_TRUE(sim.boxes.shown.empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}

} // namespace
} // namespace ktrf::lifecycle

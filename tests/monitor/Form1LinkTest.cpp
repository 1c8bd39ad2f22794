// The monitor window's link: the settings string, start and stop, the polled lists, the F7
// coil frame and the close.

#include "MonitorFixture.h"
#include "common/Crc16.h"
#include "platform/ProgramDir.h"

#include <QDir>
#include <QFile>

namespace ktrf {
namespace {

using MonitorLink = MonitorFixture;

// The settings string reads baud, parity letter, data bits and stop bits, in that order. Parity
// index 0, 1 and 2 give n, o and e. Stop index 0 gives 1 and index 1 gives 2, except that any
// parity forces one stop bit: {"9600", "8", 1, 2} gives "9600,e,8,1", not "…,2". A box with
// nothing chosen leaves its field empty, except parity, which falls back to "n".
TEST_F(MonitorLink, BuildsTheSettingsStringFromTheControls) {
    // One row of the table: what the four boxes are set to, and the string BuildCommSettings must
    // return for them.
    struct Case {
        const char* baud; // empty: none chosen
        const char* dataBits;
        int stopIndex;   // -1 none
        int parityIndex; // -1 none
        const char* expected;
    };
    // The last two rows show the stop-bit rule from both sides. With no stop bits chosen and no
    // parity, the field stays empty ("9600,n,8,"). With odd parity it is still "1".
    const Case cases[] = {
        {"9600", "8", 1, 2, "9600,e,8,1"},  {"19200", "7", 1, 1, "19200,o,7,1"},
        {"9600", "8", 0, 0, "9600,n,8,1"},  {"115200", "8", 1, 0, "115200,n,8,2"},
        {"9600", "8", 1, -1, "9600,n,8,2"}, {"", "8", 0, 0, ",n,8,1"},
        {"9600", "8", -1, 0, "9600,n,8,"},  {"9600", "8", -1, 1, "9600,o,8,1"},
    };
    for (const Case& c : cases) {
        // The empty baud text finds no entry, so the index becomes -1 and the baud field of the
        // string comes out empty.
        form->Combo2->setCurrentIndex(form->Combo2->findText(QString::fromLatin1(c.baud)));
        form->Combo3->setEditText(QString::fromLatin1(c.dataBits));
        form->Combo4->setCurrentIndex(c.stopIndex);
        form->Combo5->setCurrentIndex(c.parityIndex);
        // Streaming the expected string names the failing row, since the loop checks every case in
        // one test.
        EXPECT_EQ(form->BuildCommSettings(), QString::fromLatin1(c.expected)) << c.expected;
        // With no parity chosen, building the string also puts the box back on its first entry, so
        // the box then shows the same "n" that went into the string.
        if (c.parityIndex < 0) {
            EXPECT_EQ(form->Combo5->currentText(), QStringLiteral("无"));
        }
    }
}

// The nine controls the test expects a start to disable and a stop to enable again. The list
// buttons are checked apart from these because they stay usable.
std::vector<QWidget*> LinkControls(const Form1& f) {
    return {f.Combo1, f.Combo2, f.Text2,  f.Text3,    f.Command6,
            f.Combo3, f.Combo4, f.Combo5, f.Command10};
}

// A start sets one monitor flag per listed item at that item's own number. D65535 shows that the
// top register number fits inside the images. A stop frees the controls again and leaves the port
// with no open handle.
TEST_F(MonitorLink, StartFlagsTheListsLocksTheSettingsAndStopFreesThem) {
    add(form->List1, {"D65535"});
    add(form->List2, {"M0"});
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    EXPECT_TRUE(sim.boxes.shown.empty());
    int d = 0, m = 0;
    // Summing every flag proves that no other register or coil was flagged, not just that the two
    // listed ones were.
    for (int k = 0; k < kImageSize; ++k) {
        d += DMonitor[k];
        m += MMonitor[k];
    }
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 1);
    EXPECT_TRUE(DMonitor[65535] && MMonitor[0]);
    EXPECT_FALSE(form->Command1[0]->isEnabled());
    EXPECT_TRUE(form->Command1[1]->isEnabled());
    for (QWidget* w : LinkControls(*form)) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    }
    EXPECT_TRUE(form->Command3[0]->isEnabled()); // the lists stay usable

    form->Command1_Click(1);
    EXPECT_FALSE(CommRun);
    // openCount is 1 again after a later restart, so it counts handles open now; 0 here means the
    // stop closed the port.
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    EXPECT_FALSE(form->Command1[1]->isEnabled());
    for (QWidget* w : LinkControls(*form)) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    }
}

// With no baud rate the string is ",n,8,1", which the engine refuses. The test expects exactly one
// critical box, the parity box showing its fallback entry, and every link control still enabled.
TEST_F(MonitorLink, AFailedStartShowsTheEngineMessageAndLeavesTheWindowIdle) {
    chooseModuleSettings();
    form->Combo2->setCurrentIndex(-1); // no baud rate: ",n,8,1"
    form->Combo5->setCurrentIndex(-1);
    form->Command1_Click(0);
    EXPECT_FALSE(CommRun);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(form->Combo5->currentText(), QStringLiteral("无"));
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    for (QWidget* w : LinkControls(*form)) {
        EXPECT_TRUE(w->isEnabled());
    }
}

// A port the simulation marks as held by another program fails the start with one critical box;
// the start button stays on and the stop button off.
TEST_F(MonitorLink, APortHeldByAnotherProgramFailsTheStartWithAMessage) {
    sim.line.setHeldElsewhere(1, true);
    chooseModuleSettings();
    form->Command1_Click(0);
    EXPECT_FALSE(CommRun);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(form->Command1[0]->isEnabled());
    EXPECT_FALSE(form->Command1[1]->isEnabled());
}

// A port whose device cannot take 7 data bits is free: the message names the settings, and
// the same port starts at 8.
TEST_F(MonitorLink, SettingsThePortCannotTakeAreNotReportedAsABusyPort) {
    // The simulated device refuses any settings with 7 data bits while the port itself is free.
    // The message must be the settings one, not the busy-port one.
    sim.line.setRefusedSettings(1, [](const platform::LineSettings& s) { return s.dataBits == 7; });
    chooseModuleSettings();
    form->Combo3->setEditText(QStringLiteral("7"));
    form->Command1_Click(0);
    EXPECT_FALSE(CommRun);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  波特率或通信数据格式设置错误！         "));
    EXPECT_TRUE(form->Command1[0]->isEnabled());

    // With the port held and the 7 bits still set, the busy-port message is shown instead, so a
    // port held elsewhere is reported as busy even when the settings would also be refused.
    sim.line.setHeldElsewhere(1, true); // truly in use: as before
    form->Command1_Click(0);
    ASSERT_EQ(sim.boxes.shown.size(), 2u);
    EXPECT_EQ(sim.boxes.shown[1].text, QStringLiteral("  串口被占用！         "));

    // Freeing the port and going back to 8 bits lets the same port start, and no third box is
    // shown.
    sim.line.setHeldElsewhere(1, false);
    form->Combo3->setEditText(QStringLiteral("8"));
    form->Command1_Click(0);
    EXPECT_TRUE(CommRun);
    EXPECT_EQ(sim.boxes.shown.size(), 2u);
}

// The start's message box is open while the hook runs. A click made then must not start a second
// attempt, even after its input has been made valid.
TEST_F(MonitorLink, ClicksWhileTheStartMessageIsOpenStartNothingMore) {
    chooseModuleSettings();
    form->Text2->setText(QStringLiteral("0")); // out of range: StartComm's message
    int starts = 0;
    // whileOpen runs while each box is still on screen; the counter makes only the first box click
    // again, so the nested start cannot recurse.
    sim.boxes.whileOpen = [&](const platform::MsgBoxRequest&) {
        if (++starts == 1) {
            form->Text2->setText(QStringLiteral("100"));
            form->Command1_Click(0); // a second start while the first is on the stack
        }
    };
    form->Command1_Click(0);
    // One box, no run and no open handle on the port show that the nested click did nothing at
    // all, not even open the port.
    EXPECT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_FALSE(CommRun);
    EXPECT_EQ(sim.line.openCount(1), 0);
    EXPECT_TRUE(form->Command1[0]->isEnabled());
}

// A rescan puts each device name in the list only up to its "(COMn)" part, so the trailing "
// extra" is dropped. The name prepended first becomes the current entry.
TEST_F(MonitorLink, RescanShowsTheNewPortListAndWithoutPortsAStartFails) {
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("Simulated RS-485 adapter (COM1)"));
    sim.ports.deviceNames.prepend(QStringLiteral("USB Serial Port (COM7) extra"));
    form->Command6_Click();
    ASSERT_EQ(form->Combo1->count(), 2);
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("USB Serial Port (COM7)"));

    // With no ports left, the rescan empties the box, and a start then fails with one message
    // instead of opening anything.
    sim.ports.deviceNames.clear();
    form->Command6_Click();
    EXPECT_EQ(form->Combo1->count(), 0);
    chooseModuleSettings();
    form->Command1_Click(0);
    EXPECT_FALSE(CommRun);
    EXPECT_EQ(sim.boxes.shown.size(), 1u);
}

// The start reads the port list again (still two entries) but keeps the user's choice, COM1 at
// index 1. After a stop and a second start, COM1 holds one open handle and COM3 none.
TEST_F(MonitorLink, ASecondStartGoesToThePortTheUserChose) {
    sim.ports.deviceNames.prepend(QStringLiteral("Communications Port (COM3) extra"));
    form->Command6_Click();
    const QString chosen = QStringLiteral("Simulated RS-485 adapter (COM1)");
    form->Combo1->setCurrentIndex(form->Combo1->findText(chosen));
    ASSERT_EQ(form->Combo1->currentIndex(), 1);
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    EXPECT_EQ(form->Combo1->count(), 2); // read again
    EXPECT_EQ(form->Combo1->currentText(), chosen);
    form->Command1_Click(1);
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    EXPECT_EQ(sim.line.openCount(1), 1);
    EXPECT_EQ(sim.line.openCount(3), 0);
    form->Command1_Click(1);

    // A port that has gone from the list gives way to the first one.
    sim.ports.deviceNames.removeLast();
    // removeLast drops the COM1 entry, since COM3 was prepended. The next start reads the list
    // without it and falls back to its first entry, COM3.
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    EXPECT_EQ(form->Combo1->currentText(), QStringLiteral("Communications Port (COM3)"));
}

// Listed registers are read in merged runs: D2 to D5 become one read of 4 from 2, D90 a read of 1,
// and the repeated D3 adds nothing. Coils M70 and M3 become one read from 3 of 70 − 3 + 1 = 68.
// After that the cycle starts again with the D2 run.
TEST_F(MonitorLink, PollsEveryListedRegisterAndCoilIntoTheImages) {
    add(form->List1, {"D2", "D3", "D4", "D5", "D90", "D3"});
    add(form->List2, {"M70", "M3"});
    module->core.setCoil(70, true);
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    sim.clock.advanceMs(450);
    const auto frames = sent();
    ASSERT_GE(frames.size(), 4u);
    // Each row holds the function code (3 for registers, 1 for coils), the field at offset 2 and
    // the field at offset 4: a start address and a count.
    const int expected[4][3] = {{3, 2, 4}, {3, 90, 1}, {1, 3, 68}, {3, 2, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(function(frames[i]), expected[i][0]) << i;
        EXPECT_EQ(field(frames[i], 2), expected[i][1]) << i;
        EXPECT_EQ(field(frames[i], 4), expected[i][2]) << i;
        // Every frame goes to slave address 1.
        EXPECT_EQ(frames[i].at(0), 1);
    }
    // The register images must hold the module's own values for each polled number; the duplicate
    // adds no extra read.
    for (int k : {2, 3, 4, 5, 90}) {
        EXPECT_EQ(DReg[k], module->core.reg(k)) << k;
    }
    EXPECT_TRUE(MReg[70]);
    EXPECT_FALSE(MReg[3]);
}

// Seven data bits with odd parity reach the line as "19200,o,7,1": the stop-bit box says two, but
// the parity rule allows only one.
TEST_F(MonitorLink, SevenDataBitsWithParityGoOnTheLine) {
    add(form->List1, {"D0"});
    chooseModuleSettings();
    form->Combo3->setEditText(QStringLiteral("7"));
    form->Combo4->setCurrentIndex(1); // two stop bits give way to the parity's one
    form->Combo5->setCurrentIndex(1);
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    sim.clock.advanceMs(150);
    ASSERT_FALSE(sim.line.sent().empty());
    EXPECT_EQ(sim.line.sent()[0].settings.toString(), QStringLiteral("19200,o,7,1"));
}

// An idle monitor window wakes nobody, before the first start and after a stop.
TEST_F(MonitorLink, NoTimerRunsWhileTheLinkIsStopped) {
    // Counts the clock events that fire over ten simulated seconds, so a timer left running shows
    // up as a nonzero count.
    const auto eventsIn10s = [this] {
        const auto before = sim.clock.eventsRun();
        sim.clock.advanceMs(10'000);
        return sim.clock.eventsRun() - before;
    };
    EXPECT_EQ(eventsIn10s(), 0U);
    add(form->List1, {"D2"});
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    sim.clock.advanceMs(1000);
    EXPECT_FALSE(sent().empty());
    form->Command1_Click(1);
    // The reply to the last request sent before the stop may still arrive in these 100 ms. The
    // idle check comes only after it, so that reply does not count as a timer.
    sim.clock.advanceMs(100); // the last reply comes in
    EXPECT_EQ(eventsIn10s(), 0U);
}

TEST_F(MonitorLink, WithBothListsEmptyNothingIsSent) {
    // Flags left set from before the start must not cause polling. The test expects the start to
    // rebuild the flags from the two empty lists, so nothing goes out.
    DMonitor[3] = MMonitor[4] = true; // a panel's flags from before
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    sim.clock.advanceMs(1000);
    EXPECT_TRUE(sim.line.sent().empty());
}

// F7 does nothing while the link is stopped. Once it runs, F7 stages one write frame for the
// selected coil: slave 1, function 5, coil 7, ff 00 for on, then two check bytes. It flips the
// coil's image at once, and the frame goes out only once.
TEST_F(MonitorLink, F7StagesOneCoilFrameThatGoesOutOnce) {
    add(form->List2, {"M7"});
    form->List2->setCurrentRow(0);
    form->List2_KeyDown(Form1::kKeyF7, 0); // stopped: nothing
    EXPECT_FALSE(WriteReq);
    EXPECT_FALSE(MReg[7]);

    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    // After 250 ms the coil has been polled, so its image holds the module's "off" and F7 turns it
    // on.
    sim.clock.advanceMs(250); // the coil has been read: off
    form->List2_KeyDown(Form1::kKeyF7, 0);
    ASSERT_TRUE(WriteReq);
    EXPECT_EQ(WriteLen, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(WriteBuf.data()), 8).toHex(' '),
              QByteArray("01 05 00 07 ff 00 3d fb"));
    EXPECT_TRUE(MReg[7]);                  // at once, before any reply
    // While a frame is still staged, another F7 is ignored, so the image is not flipped back.
    form->List2_KeyDown(Form1::kKeyF7, 0); // a frame waits: nothing
    EXPECT_TRUE(MReg[7]);

    const std::size_t before = sim.line.sent().size();
    sim.clock.advanceMs(1000);
    int writes = 0;
    // Only frames sent after this point are counted. Exactly one of them may be a function-5
    // write, and it must be the staged frame unchanged.
    for (const QByteArray& f : sent(before)) {
        if (function(f) == 5) {
            ++writes;
            EXPECT_EQ(f.toHex(' '), QByteArray("01 05 00 07 ff 00 3d fb"));
        }
    }
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(WriteReq);
    EXPECT_TRUE(module->core.coil(7));
    EXPECT_TRUE(MReg[7]); // read back from the module

    // Switched off again with the next F7.
    form->List2_KeyDown(Form1::kKeyF7, 0);
    // The next F7 stages the opposite state: byte 4 is 0x00, which turns the coil off.
    EXPECT_EQ(WriteBuf[4], 0x00);
    sim.clock.advanceMs(500);
    EXPECT_FALSE(module->core.coil(7));
}

// By mouse and keyboard: a list keeps a current row that is not chosen (Tab into it, a click
// on its empty area); F7 writes no coil then, only the one the user picked.
TEST_F(MonitorLink, F7WritesOnlyTheCoilTheUserChose) {
    add(form->List1, {"D0"});
    QStringList coils;
    for (int k = 0; k < 10; ++k) {
        coils << QStringLiteral("M%1").arg(k);
    }
    add(form->List2, coils);
    chooseModuleSettings();
    form->Command1_Click(0);
    ASSERT_TRUE(CommRun);
    // From here on the test uses real clicks and key presses on the shown window instead of
    // calling the handlers, so focus and selection behave as they would for a user.
    showActive();
    sim.clock.advanceMs(250);
    const std::size_t before = sim.line.sent().size();

    clickRow(form->List1, 0);
    // Tab moves focus into the coil list and gives it a current row, but selects nothing, so F7
    // must stage nothing.
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->List2);
    ASSERT_TRUE(form->List2->selectedItems().isEmpty());
    press(Qt::Key_F7);
    EXPECT_FALSE(WriteReq);

    clickRow(form->List2, 3);
    ASSERT_EQ(form->List2->selectedItems().size(), 1);
    // A click on the list's empty area clears the selection made by the click on row 3, so this F7
    // is ignored too.
    clickEmptyArea(form->List2);
    ASSERT_TRUE(form->List2->selectedItems().isEmpty());
    press(Qt::Key_F7);
    EXPECT_FALSE(WriteReq);

    sim.clock.advanceMs(1000);
    // A second of polling shows no write frame and every coil still off: neither ignored F7
    // reached the module.
    for (const QByteArray& f : sent(before)) {
        EXPECT_NE(function(f), 5) << f.toHex(' ').toStdString();
    }
    for (int k = 0; k < 10; ++k) {
        EXPECT_FALSE(module->core.coil(k)) << k;
    }

    // Chosen with a click, the coil is written.
    clickRow(form->List2, 3);
    press(Qt::Key_F7);
    const std::size_t chosen = sim.line.sent().size();
    sim.clock.advanceMs(1000);
    std::vector<QByteArray> writes;
    for (const QByteArray& f : sent(chosen)) {
        if (function(f) == 5) {
            writes.push_back(f);
        }
    }
    ASSERT_EQ(writes.size(), 1u);
    // The single write names coil 3 (00 03) and turns it on; the check after it proves that no
    // other coil changed.
    EXPECT_EQ(writes[0].left(6).toHex(' '), QByteArray("01 05 00 03 ff 00"));
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(module->core.coil(k), k == 3) << k;
    }
}

// A frame staged but not yet sent is dropped by the stop, so the next start sends no write and the
// coil stays off.
TEST_F(MonitorLink, StopDropsAStagedFrameThatHasNotGoneOut) {
    add(form->List2, {"M7"});
    form->List2->setCurrentRow(0);
    chooseModuleSettings();
    form->Command1_Click(0);
    form->List2_KeyDown(Form1::kKeyF7, 0);
    ASSERT_TRUE(WriteReq);
    form->Command1_Click(1);
    EXPECT_FALSE(WriteReq);

    form->Command1_Click(0);
    sim.clock.advanceMs(1000);
    for (const QByteArray& f : sent()) {
        EXPECT_NE(function(f), 5);
    }
    EXPECT_FALSE(module->core.coil(7));
}

// M70000 is beyond the coil range. F7 on it stages nothing and shows one critical box that quotes
// the item's text.
TEST_F(MonitorLink, F7OnAnItemThatNamesNoCoilSaysSoAndStagesNothing) {
    add(form->List2, {"M70000"});
    form->List2->setCurrentRow(0);
    chooseModuleSettings();
    form->Command1_Click(0);
    form->List2_KeyDown(Form1::kKeyF7, 0);
    EXPECT_FALSE(WriteReq);
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_TRUE(sim.boxes.shown[0].text.contains(QStringLiteral("M70000")));
    EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
}

// SysInf.dat at the close: written back only when it was read whole and nobody changed it, and
// created when there was none at the load and still is none.
TEST_F(MonitorLink, CloseEndsTheProgramAndWritesSysInfOnlyOverTheFileItReadOrWhereThereWasNone) {
    // The whole file as the program reads it. The cut-off row keeps its first 40 bytes, which
    // still hold "[Bps]:24\r\n".
    const QByteArray whole = "[COM]:\r\n[Bps]:24\r\n[DataFormat]:1\r\n[Range]:0\r\n"
                             "[LocalEnable0]:0\r\n[LocalEnable1]:0\r\n[LocalEnable2]:0\r\n"
                             "[LocalEnable3]:0\r\n[LocalEnable4]:0\r\n[LocalEnable5]:0\r\n"
                             "[LocalEnable6]:0\r\n[LocalEnable7]:0\r\n[End]\r\n";
    // One close scenario: the file, or a folder, present at the load, anything written into its
    // place afterwards, and whether the close is expected to write the file.
    struct Case {
        const char* name;
        std::optional<QByteArray> atLoad; // nullopt: no file
        // At the load something that cannot be read stands in the file's place (a folder); it
        // is gone by the close.
        bool unreadableAtLoad;
        std::optional<QByteArray> meanwhile; // written by someone else after the load
        bool written;
    };
    const Case cases[] = {
        {"read whole", whole, false, std::nullopt, true},
        {"changed meanwhile", whole, false, whole + "x", false},
        {"cut off", whole.left(40), false, std::nullopt, false},
        {"none", std::nullopt, false, std::nullopt, true},
        {"none at load, created by someone else meanwhile", std::nullopt, false, whole, false},
        {"unreadable at load, gone by the close", std::nullopt, true, std::nullopt, false},
    };
    // Each case builds a new window after clearing the shared state, so every load sees only the
    // file or folder this case puts in place.
    for (const Case& c : cases) {
        form.reset();
        ResetSharedState();
        const QString path = SysInfPath();
        QFile::remove(path);
        if (c.atLoad) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.atLoad);
        }
        if (c.unreadableAtLoad) {
            ASSERT_TRUE(QDir().mkdir(path));
        }
        form = std::make_unique<Form1>();
        // The mask is loaded from the file whenever there was one, even the cut-off one, since its
        // first 40 bytes end past "[Bps]:24\r\n". With no file, or a folder, it stays 0.
        EXPECT_EQ(BaudMask, c.atLoad ? 24 : 0) << c.name;
        if (c.unreadableAtLoad) {
            ASSERT_TRUE(QDir().rmdir(path));
        }
        if (c.meanwhile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.meanwhile);
        }
        // The close must write the value 2 set here; finding "[Bps]:2\r\n" in the file is the
        // proof it was written.
        BaudMask = 2;
        chooseModuleSettings();
        // The link is started before the close, so the close is tried with the link running, and
        // each close must end the program exactly once.
        form->Command1_Click(0);
        const int ends = sim.programEnd.endCalls;
        form->close();
        EXPECT_EQ(sim.programEnd.endCalls, ends + 1) << c.name;
        QFile f(path);
        // A missing file reads as empty, so the "unreadable at load" case, whose folder was
        // removed, counts as not written.
        const QByteArray now = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        EXPECT_EQ(now.contains("[Bps]:2\r\n"), c.written) << c.name;
        // The link started for this case is stopped, so the next case begins with the port free.
        form->Command1_Click(1);
    }
}

} // namespace
} // namespace ktrf

// The monitor window's lists: the add and delete dialogs, the Delete key and the list file.

#include "MonitorFixture.h"
#include "SaveTrials.h"
#include "monitor/MonitorItems.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>

namespace ktrf {
namespace {

using MonitorLists = MonitorFixture;

// Returns each list's item texts for comparison with a QStringList.
QStringList Items(const QListWidget* list) {
    return ListItems(list);
}

// The start must be a whole number from 0 to 65535, though spaces around it are accepted, while
// 1.5 and -1 are refused. The count must come to 1 to 65536; "2.5" and "1.5" both give two items,
// so a half rounds to the even neighbour. A range that passes 65535 gets its own message: 65535 +
// 2 − 1 = 65536.
TEST_F(MonitorLists, AddDialogChecksItsInputsAndAppendsTheRange) {
    // One dialog input pair. The message is the expected error text, or none when the range is
    // added and the dialog closes. The two lists are what the register list and the coil list must
    // hold afterwards.
    struct Case {
        int index; // 0 registers, 1 coils
        const char* start;
        const char* count;
        const char* message; // nullptr: added and closed
        QStringList d;
        QStringList m;
    };
    const char* kStart = "  起始寄存器号码设置非法,只允许0~65535！         ";
    const char* kCount = "  寄存器个数设置非法,只允许1~65536！         ";
    const char* kRange = "  寄存器监控范围超过65535！         ";
    const Case cases[] = {
        {0, "65535", "1", nullptr, {"D65535"}, {}},
        {0, "65535", "2", kRange, {}, {}},
        {0, "0", "0", kCount, {}, {}},
        {0, "0", "70000", kCount, {}, {}},
        {0, "0", "abc", kCount, {}, {}},
        {0, "70000", "1", kStart, {}, {}},
        {0, "-1", "1", kStart, {}, {}},
        {0, "1.5", "1", kStart, {}, {}},
        {0, "x", "1", kStart, {}, {}},
        {1, "7", "3", nullptr, {}, {"M7", "M8", "M9"}},
        {0, " 10 ", "2.5", nullptr, {"D10", "D11"}, {}},
        {0, "10", "1.5", nullptr, {"D10", "D11"}, {}},
        {1, "0", "65536", nullptr, {}, {}}, // checked by size below
    };
    // Each case starts from empty lists and no boxes, so only this case's add and messages are
    // checked.
    for (const Case& c : cases) {
        form->List1->clear();
        form->List2->clear();
        sim.boxes.shown.clear();
        form->Command3_Click(c.index);
        Form2* dialog = form->AddDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), c.index == 0 ? Form2::kCaptionD : Form2::kCaptionM);
        // The main window stays disabled while the dialog is open, whether the input is accepted
        // or refused.
        EXPECT_FALSE(form->isEnabled());
        dialog->Text1[0]->setText(QString::fromUtf8(c.start));
        dialog->Text1[1]->setText(QString::fromUtf8(c.count));
        dialog->Command1_Click(0);
        closeDialogs();
        if (c.message) {
            ASSERT_EQ(sim.boxes.shown.size(), 1u) << c.start << " " << c.count;
            EXPECT_EQ(sim.boxes.shown[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("错误提示       "));
            EXPECT_EQ(sim.boxes.shown[0].icon, platform::MsgIcon::Critical);
            // After an error the dialog stays open with the window disabled. Its cancel button
            // then closes it and enables the window again.
            ASSERT_NE(form->AddDialog(), nullptr); // stays open
            EXPECT_FALSE(form->isEnabled());
            form->AddDialog()->Command1_Click(1);
            closeDialogs();
        } else {
            EXPECT_TRUE(sim.boxes.shown.empty()) << c.start << " " << c.count;
        }
        EXPECT_EQ(form->AddDialog(), nullptr);
        EXPECT_TRUE(form->isEnabled());
        // The full 65536-coil case is checked by count and last item rather than by a table of
        // every name.
        if (c.index == 1 && c.count == std::string("65536")) {
            ASSERT_EQ(form->List2->count(), 65536);
            EXPECT_EQ(form->List2->item(65535)->text(), QStringLiteral("M65535"));
            continue;
        }
        EXPECT_EQ(Items(form->List1), c.d) << c.start << " " << c.count;
        EXPECT_EQ(Items(form->List2), c.m) << c.start << " " << c.count;
    }
}

// A list one short of kMaxListItems takes only the first of three new items, D5. The add then
// reports failure but keeps what fit, and the dialog stays open until it is closed.
TEST_F(MonitorLists, AnAddBeyondTheListLimitKeepsWhatFitAndSaysItFailed) {
    QStringList many;
    for (int k = 0; k < kMaxListItems - 1; ++k) {
        many << QStringLiteral("D1");
    }
    add(form->List1, many);
    form->Command3_Click(0);
    form->AddDialog()->Text1[0]->setText(QStringLiteral("5"));
    form->AddDialog()->Text1[1]->setText(QStringLiteral("3"));
    form->AddDialog()->Command1_Click(0);
    closeDialogs();
    EXPECT_EQ(form->List1->count(), kMaxListItems);
    EXPECT_EQ(form->List1->item(kMaxListItems - 1)->text(), QStringLiteral("D5"));
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("  添加失败！         "));
    EXPECT_NE(form->AddDialog(), nullptr);
    // Closing the dialog from its close box, not its cancel button, must also enable the window
    // again.
    form->AddDialog()->close(); // the close box: the window is usable again
    closeDialogs();
    EXPECT_TRUE(form->isEnabled());
}

// Delete with no current row opens nothing. With row 1 of the coil list current, it opens a
// confirmation that names M65535 and sets DeleteMode to 1. No keeps the list; Yes on the register
// list removes only D1.
TEST_F(MonitorLists, DeleteKeyAsksForTheChosenItemAndYesRemovesIt) {
    add(form->List1, {"D1", "D2"});
    add(form->List2, {"M1", "M65535"});
    form->List2->setCurrentRow(-1);
    form->List2_KeyDown(Form1::kKeyDelete, 0);
    EXPECT_EQ(form->DeleteDialog(), nullptr); // nothing chosen

    form->List2->setCurrentRow(1);
    form->List2_KeyDown(Form1::kKeyDelete, 0);
    ASSERT_NE(form->DeleteDialog(), nullptr);
    EXPECT_EQ(DeleteMode, 1);
    EXPECT_EQ(form->DeleteDialog()->windowTitle(), QStringLiteral("删除寄存器确认"));
    EXPECT_EQ(form->DeleteDialog()->Label1->text(), QStringLiteral("确定要删除对M65535的监控?"));
    EXPECT_FALSE(form->isEnabled());
    form->DeleteDialog()->Command2_Click(); // no
    closeDialogs();
    EXPECT_EQ(form->DeleteDialog(), nullptr);
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(Items(form->List2), (QStringList{"M1", "M65535"}));

    form->List1->setCurrentRow(0);
    form->List1_KeyDown(Form1::kKeyDelete, 0);
    EXPECT_EQ(form->DeleteDialog()->Label1->text(), QStringLiteral("确定要删除对D1的监控?"));
    form->DeleteDialog()->Command1_Click(); // yes
    closeDialogs();
    EXPECT_EQ(Items(form->List1), QStringList{"D2"});
    EXPECT_TRUE(form->isEnabled());

    // Keys other than Delete and F7 open nothing.
    form->List1_KeyDown(Qt::Key_A, 0); // other keys: nothing
    EXPECT_EQ(form->DeleteDialog(), nullptr);
}

// By mouse and keyboard: Delete asks only for an item the user sees chosen, and after a
// deletion nothing is chosen, so a second Delete does not go on to the neighbour.
TEST_F(MonitorLists, DeleteActsOnlyOnTheItemTheUserChose) {
    add(form->List1, {"D1", "D2"});
    add(form->List2, {"M0", "M1", "M2", "M3", "M4"});
    showActive();

    clickRow(form->List1, 0);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->List2);
    ASSERT_GE(form->List2->currentRow(), 0); // current, but not chosen
    press(Qt::Key_Delete);
    EXPECT_EQ(form->DeleteDialog(), nullptr);

    clickRow(form->List2, 3);
    clickEmptyArea(form->List2);
    press(Qt::Key_Delete);
    EXPECT_EQ(form->DeleteDialog(), nullptr);
    EXPECT_TRUE(sim.boxes.shown.empty());

    clickRow(form->List2, 2);
    press(Qt::Key_Delete);
    ASSERT_NE(form->DeleteDialog(), nullptr);
    EXPECT_EQ(form->DeleteDialog()->Label1->text(), QStringLiteral("确定要删除对M2的监控?"));
    form->DeleteDialog()->Command1_Click();
    closeDialogs();
    EXPECT_EQ(Items(form->List2), (QStringList{"M0", "M1", "M3", "M4"}));
    EXPECT_TRUE(form->List2->selectedItems().isEmpty());

    // The window is made active and the list focused again, because the confirmation dialog took
    // focus away from them.
    QApplication::setActiveWindow(form.get());
    form->List2->setFocus();
    press(Qt::Key_Delete);
    EXPECT_EQ(form->DeleteDialog(), nullptr);
    EXPECT_EQ(Items(form->List2), (QStringList{"M0", "M1", "M3", "M4"}));
    EXPECT_EQ(Items(form->List1), (QStringList{"D1", "D2"}));
}

// Real key events sent to the widgets reach List1_KeyDown and List2_KeyDown: Delete on the
// register list opens the confirmation with DeleteMode 0.
TEST_F(MonitorLists, TheListsTakeTheirKeysFromTheKeyboard) {
    add(form->List1, {"D1"});
    form->List1->setCurrentRow(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(form->List1, &del);
    ASSERT_NE(form->DeleteDialog(), nullptr);
    EXPECT_EQ(DeleteMode, 0);
    form->DeleteDialog()->Command2_Click();
    closeDialogs();

    add(form->List2, {"M2"});
    form->List2->setCurrentRow(0);
    // CommRun is set directly instead of starting the link, since F7 only needs the running flag
    // to stage a frame.
    CommRun = true; // as while the link runs
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QCoreApplication::sendEvent(form->List2, &f7);
    EXPECT_TRUE(WriteReq);
    // Byte 3 of the staged frame is the coil number's low byte, here 2 for M2.
    EXPECT_EQ(WriteBuf[3], 2);
}

// Delete-all asks for confirmation even when the register list is already empty. Its second button
// clears only the coil list and leaves the register list as it was.
TEST_F(MonitorLists, DeleteAllAsksEvenForAnEmptyList) {
    form->Command4_Click(0);
    ASSERT_NE(form->DeleteDialog(), nullptr);
    EXPECT_EQ(form->DeleteDialog()->Label1->text(),
              QStringLiteral("确定要删除对所有D寄存器的监控?"));
    form->DeleteDialog()->Command1_Click();
    closeDialogs();
    EXPECT_EQ(form->List1->count(), 0);

    add(form->List2, {"M1", "M2"});
    add(form->List1, {"D3"});
    form->Command4_Click(1);
    EXPECT_EQ(form->DeleteDialog()->Label1->text(),
              QStringLiteral("确定要删除对所有M寄存器的监控?"));
    form->DeleteDialog()->Command1_Click();
    closeDialogs();
    EXPECT_EQ(form->List2->count(), 0);
    EXPECT_EQ(Items(form->List1), QStringList{"D3"});
    EXPECT_TRUE(form->isEnabled());
}

// A deletion saves the search settings too; with no SysInf.dat at the load there is nothing to
// protect, so the first one creates it and the next ones write over what it wrote.
TEST_F(MonitorLists, YesToADeletionSavesSysInfCreatingItWhereThereWasNone) {
    const QString path = SysInfPath();
    ASSERT_FALSE(QFile::exists(path));
    const auto saved = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    add(form->List1, {"D1", "D2"});
    BaudMask = 2;
    form->List1->setCurrentRow(0);
    form->List1_KeyDown(Form1::kKeyDelete, 0);
    form->DeleteDialog()->Command1_Click();
    closeDialogs();
    EXPECT_TRUE(saved().contains("[Bps]:2\r\n"));
    EXPECT_TRUE(saved().endsWith("[End]\r\n"));

    BaudMask = 5;
    form->Command4_Click(0);
    form->DeleteDialog()->Command1_Click();
    closeDialogs();
    EXPECT_TRUE(saved().contains("[Bps]:5\r\n"));
}

// Saving writes the header, the version, one line per item and "[End]". A cancelled load, answered
// with an empty path, keeps M99 in the list. A real load replaces both lists, so M99 goes, and
// shows no box.
TEST_F(MonitorLists, ListFileRoundTripsThroughTheDialogs) {
    const QString path = sim.programDir.path() + QStringLiteral("/watch.dms");
    add(form->List1, {"D100", "D101"});
    add(form->List2, {"M7"});
    sim.fileDialogs.answers = {path};
    form->Save_Click();
    ASSERT_EQ(sim.fileDialogs.asked.size(), 1u);
    EXPECT_EQ(sim.fileDialogs.asked[0].mode, platform::FileDialogMode::Save);
    EXPECT_EQ(sim.fileDialogs.asked[0].filter, QStringLiteral("监控配置文件(*.dms) |*.dms"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[dms]\r\n[Version]:1.0.0\r\n[DReg]:D100\r\n[DReg]:D101\r\n"
                                      "[MReg]:M7\r\n[End]\r\n"));

    form->List1->clear();
    form->List2->addItem(QStringLiteral("M99"));
    sim.fileDialogs.answers = {QString()}; // cancelled: nothing changes
    form->Load_Click();
    EXPECT_EQ(Items(form->List2), (QStringList{"M7", "M99"}));

    sim.fileDialogs.answers = {path};
    form->Load_Click();
    EXPECT_EQ(Items(form->List1), (QStringList{"D100", "D101"}));
    EXPECT_EQ(Items(form->List2), QStringList{"M7"});
    EXPECT_TRUE(sim.boxes.shown.empty());
}

// One failure after another. A file that cannot be opened leaves the lists as they were. A file
// without "[End]" keeps the items read before its end, but still reports failure. A save into a
// folder that does not exist fails with its own message.
TEST_F(MonitorLists, ListFileFailuresSayWhatWentWrong) {
    const QString dir = sim.programDir.path();
    add(form->List1, {"D1"});

    // A file that cannot be opened leaves the lists as they are.
    sim.fileDialogs.answers = {dir + QStringLiteral("/missing.dms")};
    form->Load_Click();
    ASSERT_EQ(sim.boxes.shown.size(), 1u);
    EXPECT_EQ(sim.boxes.shown[0].text, QStringLiteral("打开文件失败！    "));
    EXPECT_EQ(sim.boxes.shown[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(Items(form->List1), QStringList{"D1"});

    // A file without "[End]": the items read before the end stay.
    QFile f(dir + QStringLiteral("/cut.dms"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[dms]\r\n[Version]:1.0.0\r\n[DReg]:D9\r\n[MReg]:M3\r\n");
    f.close();
    sim.fileDialogs.answers = {f.fileName()};
    form->Load_Click();
    ASSERT_EQ(sim.boxes.shown.size(), 2u);
    EXPECT_EQ(sim.boxes.shown[1].text, QStringLiteral("打开文件失败！    "));
    EXPECT_EQ(Items(form->List1), QStringList{"D9"});
    EXPECT_EQ(Items(form->List2), QStringList{"M3"});

    // A folder that does not exist cannot take the file.
    sim.fileDialogs.answers = {dir + QStringLiteral("/no/such/folder/x.dms")};
    form->Save_Click();
    ASSERT_EQ(sim.boxes.shown.size(), 3u);
    EXPECT_EQ(sim.boxes.shown[2].text, QStringLiteral("保存失败！    "));

    // A file with an item that names no register is refused whole: the lists stay.
    QFile bad(dir + QStringLiteral("/bad.dms"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("[dms]\r\n[Version]:1.0.0\r\n[DReg]:D1\r\n[DReg]:D");
    bad.write(QByteArray(1 << 20, '7'));
    bad.write("\r\n[MReg]:M1\r\n[End]\r\n");
    bad.close();
    sim.fileDialogs.answers = {bad.fileName()};
    form->Load_Click();
    ASSERT_EQ(sim.boxes.shown.size(), 4u);
    EXPECT_EQ(sim.boxes.shown[3].text, QStringLiteral("打开文件失败！    "));
    EXPECT_EQ(Items(form->List1), QStringList{"D9"});
    EXPECT_EQ(Items(form->List2), QStringList{"M3"});
}

// The shared save trial runs Save_Click on a full disk and in a folder with no room for new files.
// It checks against the exact bytes a good save would write.
TEST_F(MonitorLists, ListFileSaveOnAFullDiskOrInAFolderWithoutRoomForNewFiles) {
    add(form->List1, {"D1", "D2"});
    add(form->List2, {"M3"});
    TrySavingOnAFullDiskAndInPlace(
        sim, [this] { form->Save_Click(); },
        "[dms]\r\n[Version]:1.0.0\r\n[DReg]:D1\r\n[DReg]:D2\r\n[MReg]:M3\r\n[End]\r\n",
        "lists.dms");
}

// While the save dialog is open, the hook clicks load and save again. Only one dialog may be asked
// for, and the first save still writes its file.
TEST_F(MonitorLists, ASecondFileCommandWhileTheDialogIsOpenDoesNothing) {
    const QString path = sim.programDir.path() + QStringLiteral("/a.dms");
    add(form->List1, {"D4"});
    sim.fileDialogs.whileOpen = [this](const platform::FileDialogRequest&) {
        form->Load_Click();
        form->Save_Click();
    };
    sim.fileDialogs.answers = {path};
    form->Save_Click();
    EXPECT_EQ(sim.fileDialogs.asked.size(), 1u);
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
} // namespace ktrf

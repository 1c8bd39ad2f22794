// What the user sees of the monitor window: its frames and the text inside them.

#include "MonitorFixture.h"
#include "monitor/Form2.h"
#include "monitor/Form4.h"
#include "support/FrameCrossings.h"
#include "support/PortListLook.h"
#include "support/ProgramFonts.h"

#include <QStyle>

namespace ktrf {
namespace {

using MonitorLook = MonitorFixture;

// In the program's fonts, no frame's border or caption runs through or touches the text inside
// it, the chart panel's included; the frames' lines meet in step and cover no box's border,
// and every frame and box is whole, in its dialogs too.
TEST_F(MonitorLook, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    form = std::make_unique<Form1>();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::DrawingFaults(*form, testsupport::Shown::Ever), QStringList());
    // Its dialogs too: adding registers to watch, and deleting them.
    Form2 add(*form);
    add.show();
    Form4 remove(*form);
    remove.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::DrawingFaults(add), QStringList());
    EXPECT_EQ(testsupport::DrawingFaults(remove), QStringList());
}

// The port box is narrower than most entries: closed, it keeps the COM number whole and leaves
// out the middle of the device name; open, it shows every entry whole; and the entry chosen is
// always the whole one.
TEST_F(MonitorLook, ThePortListKeepsTheComNumberWholeAndOpensWideEnough) {
    const testsupport::ProgramFonts fonts;
    const QStringList entries{
        QStringLiteral("pts/1 (COM231)"),
        QStringLiteral("ttyS0 (COM1)"),
        QStringLiteral("USB to UART bridge controller (COM33)"),
        QStringLiteral("USB Serial Port (COM7)"),
        QStringLiteral("Isolated USB to RS-485 converter with four channels, port B (COM41)"),
    };
    sim.ports.deviceNames = entries;
    // The program's own style, and one whose open list is only as wide as the box.
    for (const QString& style : {QApplication::style()->name(), QStringLiteral("windows")}) {
        SCOPED_TRACE(style.toStdString());
        form = std::make_unique<Form1>();
        form->show();
        ASSERT_EQ(form->Combo1->count(), entries.size());
        EXPECT_EQ(testsupport::PortListFaults(*form->Combo1, style), QStringList());
        form.reset();
    }
}

} // namespace
} // namespace ktrf

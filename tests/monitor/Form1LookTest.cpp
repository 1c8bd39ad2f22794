// What the user sees of the monitor window: its frames and the text inside them.

#include "MonitorFixture.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"

namespace ktrf {
namespace {

using MonitorLook = MonitorFixture;

// In the program's fonts, no frame's border or caption runs through or touches the text inside
// it, the chart panel's included; the frames' lines meet in step and cover no box's border.
TEST_F(MonitorLook, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    form = std::make_unique<Form1>();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::FrameTextCrossings(*form, testsupport::Shown::Ever), QStringList());
    EXPECT_EQ(testsupport::FrameLinesOutOfStep(*form), QStringList());
    EXPECT_EQ(testsupport::CoveredControlEdges(*form), QStringList());
}

} // namespace
} // namespace ktrf

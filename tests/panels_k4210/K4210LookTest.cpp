// What the user sees of the K4210 window while it works: the per-channel input frame and the
// download progress share a place, and the progress must stay in view.

#include "K4210Fixture.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QProgressBar>

namespace ktrf::k4210test {
namespace {

TEST_F(K4210Test, TheDownloadProgressStaysInFrontOfThePerChannelInputFrame) {
    AddModule("K4210T", 226).core.setReg(48, 48);
    K4210* w = OpenReady();
    ASSERT_NE(w, nullptr);
    w->Command3_Click();
    ASSERT_TRUE(Shown("Frame16"));

    w->CommandSaveDown_Click(1);
    ASSERT_TRUE(Shown("Frame10"));
    EXPECT_TRUE(Shown("Frame16"));
    auto* bar = w->Get<QProgressBar>("ProgressBar1");
    // Points along the bar, the left part (where the two frames overlap) included.
    for (const double at : {0.02, 0.1, 0.3, 0.6, 0.95}) {
        SCOPED_TRACE(at);
        const QPoint inBar(static_cast<int>(at * bar->width()), bar->height() / 2);
        QWidget* top = w->childAt(bar->mapTo(w, inBar));
        EXPECT_TRUE(top == bar || bar->isAncestorOf(top))
            << (top ? top->metaObject()->className() : "nothing");
    }
    ASSERT_TRUE(UntilIdle());
    Tick(2);
    EXPECT_FALSE(Shown("Frame10"));
    EXPECT_TRUE(Shown("Frame16"));
}

// In the program's fonts, for both models and languages, no frame's border or caption runs
// through or touches the text inside it, on any of the window's pages; frames' lines meet in
// step, and no frame covers a box's border.
TEST_F(K4210Test, FramesKeepClearOfTextAndBoxesAndMeetInStep) {
    const testsupport::ProgramFonts fonts;
    for (const char* model : {"K4210T", "K4210R"}) {
        for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
            SCOPED_TRACE(testing::Message() << model << " language " << language);
            TearDown();
            SetUp();
            Language = language;
            AddModule(model, 226);
            K4210* w = OpenReady();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(testsupport::DrawingFaults(*w, testsupport::Shown::Ever), QStringList());
        }
    }
}

} // namespace
} // namespace ktrf::k4210test

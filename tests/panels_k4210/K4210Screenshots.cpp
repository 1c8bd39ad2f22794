// Pictures of the K4210 window polling a simulated module, in both languages, for a person to
// look at. Runs only when KTRF_SCREENSHOT_DIR names a folder to write them to, for example
// KTRF_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/test_panels_k4210
// --gtest_filter='K4210Screenshots*'

#include "K4210Fixture.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

namespace ktrf::k4210test {
namespace {

class K4210Screenshots : public K4210Test {};

TEST_F(K4210Screenshots, WindowInBothLanguages) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        TearDown();
        SetUp();
        Language = language;
        auto& m = AddModule("K4210T", 226);
        m.core.setReg(48, 48);
        m.core.setReg(6, 253);
        m.core.setReg(68, 0x1101);
        m.core.setReg(71, 0x0210);
        for (int coil : {0, 24, 26, 28, 40, 64, 65, 68, 72, 75}) {
            m.core.setCoil(coil, true);
        }
        K4210* w = OpenReady();
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(QStringLiteral("%1/K4210-%2.png").arg(dir).arg(language)));

        // Channel 3, the ALM2 page, a pending switch edit and the per-channel input types.
        w->KwSetCHsel_Click(2);
        w->CommandALM_Click(1);
        w->ImageMRegCommBox_Click(6);
        w->ImageMRegCommBox_Click(16);
        w->Command3_Click();
        Tick(5);
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(QStringLiteral("%1/K4210-%2-pages.png").arg(dir).arg(language)));

        // During a download, the per-channel input types still shown.
        ASSERT_TRUE(UntilIdle());
        w->CommandSaveDown_Click(1);
        QApplication::processEvents();
        ASSERT_TRUE(
            w->grab().save(QStringLiteral("%1/K4210-%2-download.png").arg(dir).arg(language)));
    }
}

} // namespace
} // namespace ktrf::k4210test

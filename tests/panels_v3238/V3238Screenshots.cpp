// Pictures of the two-channel window polling a simulated module, in both languages, for a
// person to look at. Runs only when KTRF_SCREENSHOT_DIR names a folder to write them to, for
// example KTRF_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a
// build/tests/test_panels_v3238 --gtest_filter='V3238Screenshots*'

#include "V3238Fixture.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <QDir>

namespace ktrf {
namespace {

using V3238Screenshots = V3238Fixture;

TEST_F(V3238Screenshots, ReadyWindow) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    const struct {
        std::int16_t language;
        const char* model;
        int channel;
        int alarm;
    } shots[] = {
        {0, "V3238T", 0, 0}, {1, "V3238T", 1, 2}, {0, "V3238R", 0, 1}, {1, "V3338T", 0, 0}};
    for (const auto& s : shots) {
        TearDown();
        SetUp();
        Language = s.language;
        Open(s.model);
        ASSERT_TRUE(UntilReady());
        window->KwSetCHsel_Click(s.channel);
        window->CommandALM_Click(s.alarm);
        sim.clock.advanceMs(300);
        QApplication::processEvents();
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(dir, QString::fromLatin1(s.model)).arg(s.language);
        ASSERT_TRUE(window->grab().save(file));
        // During a download: the progress over the lower half of the window.
        window->CommandSaveDown_Click(1);
        QApplication::processEvents();
        ASSERT_TRUE(window->grab().save(QStringLiteral("%1/%2-%3-download.png")
                                            .arg(dir, QString::fromLatin1(s.model))
                                            .arg(s.language)));
    }
}

} // namespace
} // namespace ktrf

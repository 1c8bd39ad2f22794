// Pictures of the K4210 window in both languages, for a person to look at. Runs only when
// KTRF_SCREENSHOT_DIR names a folder to write them to, for example
// KTRF_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/test_panels_k4210
// --gtest_filter='K4210Screenshots*'

#include "common/SharedState.h"
#include "panels/PanelForm.h"
#include "panels/k4210/K4210Design.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

TEST(K4210Screenshots, DesignInBothLanguages) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        PanelForm form(kK4210Design);
        form.show();
        QApplication::processEvents();
        ASSERT_TRUE(
            form.grab().save(QStringLiteral("%1/K4210-design-%2.png").arg(dir).arg(language)));
    }
    Language = 0;
}

} // namespace
} // namespace ktrf

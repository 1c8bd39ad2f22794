// Pictures of the one-click window, idle and during a run, in both languages, for a person to
// look at. Runs only when KTRF_SCREENSHOT_DIR names a folder to write them to, for example
// KTRF_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a build/tests/test_setup
// --gtest_filter='SetInitModuleScreenshots*'

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/FormFind.h"
#include "search/StartupFlow.h"
#include "setup/SetInitModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

TEST(SetInitModuleScreenshots, IdleAndDuringARun) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    platform::sim::SimPlatform sim;
    UseCaptionFonts();
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        ResetSharedState();
        Language = language;
        ComName = QStringLiteral("Simulated RS-485 adapter (COM1)");
        FormFind search;
        search.show();
        search.setEnabled(false);
        SetInitModule* w = SetInitModule::Show(&search);
        QApplication::processEvents();
        ASSERT_TRUE(
            w->grab().save(QStringLiteral("%1/SetInitModule-%2.png").arg(dir).arg(language)));

        w->Text1->setText(QStringLiteral("9"));
        w->ComboxD[0]->setCurrentText(QStringLiteral("38400"));
        w->CommandOK->click();
        sim.clock.advanceMs(10 * 400);
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(
            QStringLiteral("%1/SetInitModule-%2-running.png").arg(dir).arg(language)));
        ASSERT_TRUE(search.grab().save(
            QStringLiteral("%1/SetInitModule-%2-search-disabled.png").arg(dir).arg(language)));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace ktrf

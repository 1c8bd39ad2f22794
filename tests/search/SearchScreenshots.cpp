// Pictures of the search window after a simulated search, in both languages, for a person to
// look at: not a test (it checks nothing), run by scripts/screenshots.sh, which names the
// folder in KTRF_SCREENSHOT_DIR.

#include "SearchFixture.h"
#include "search/LocalStation.h"
#include "search/SelCom.h"
#include "search/SerialPortSettings.h"
#include "search/StartupFlow.h"
#include "search/frmStart.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

namespace ktrf {
namespace {

using testsupport::SimModule;

// Reuses the search fixture's simulated platform, window and SearchToTheEnd.
class SearchScreenshots : public SearchFixture {};

// The DISABLED_ prefix keeps gtest from running it unless disabled tests are requested.
TEST_F(SearchScreenshots, DISABLED_SearchWindowAfterASearch) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    UseCaptionFonts();
    // Four modules at different stations, bauds and formats give the wide search below four
    // different rows to show.
    SimModule m1(sim.line, 0x2200, 1, Line("19200,n,8,1"));
    SimModule m2(sim.line, 0x1001, 12, Line("115200,e,8,1"));
    SimModule m3(sim.line, 0x2206, 255, Line("4800,o,8,1"));
    SimModule m4(sim.line, 0x1000, 100, Line("9600,n,8,2"));
    m1.core.setVersion(226);
    m2.core.setVersion(100);
    m3.core.setVersion(312);
    m4.core.setVersion(225);

    // The window is rebuilt after each change of Language, so its captions follow the new value.
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        form.reset();
        Language = language;
        form = std::make_unique<FormFind>();
        // All six baud boxes and all four format boxes are set, the widest search.
        BaudMask = 0x3F;
        FormatMask = 0x0F;
        form->show();
        ASSERT_TRUE(SearchToTheEnd());
        // Selects the second row so the picture shows a highlighted entry.
        form->List1->setCurrentRow(1);
        QApplication::processEvents();
        const QString idle = QStringLiteral("%1/FormFind-%2.png").arg(dir).arg(language);
        ASSERT_TRUE(form->grab().save(idle));

        // Half way through a second search: progress bar and Stop Search shown.
        form->CommandFind_Click();
        // 3000 ticks of simulated time pass while the engine is still running.
        sim.clock.advanceMs(3000 * kTick);
        QApplication::processEvents();
        const QString busy = QStringLiteral("%1/FormFind-%2-searching.png").arg(dir).arg(language);
        ASSERT_TRUE(form->grab().save(busy));
        // Stopping and passing one more tick lets the next language begin from an idle window.
        form->CommandStopFind_Click();
        sim.clock.advanceMs(kTick);
    }
}

// The start window, the port choice, the search settings and the station picker.
TEST(StartupScreenshots, DISABLED_StartPortChoiceAndSettings) {
    const QString dir = qEnvironmentVariable("KTRF_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "KTRF_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(dir);
    platform::sim::SimPlatform sim;
    UseCaptionFonts();
    const auto save = [&dir](QWidget* w, const QString& name) {
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(QStringLiteral("%1/%2.png").arg(dir, name)));
    };
    save(frmStart::Show(), QStringLiteral("frmStart"));
    delete frmStart::Loaded();
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        save(SelCom::Show(), QStringLiteral("SelCom-%1").arg(language));
        delete SelCom::Loaded();
        QWidget opener;
        opener.show();
        opener.setEnabled(false);
        SerialPortSettings* settings = SerialPortSettings::Show(&opener);
        save(settings, QStringLiteral("SerialPortSettings-%1").arg(language));
        // Opens the station picker from the settings window before taking its picture.
        settings->CommandFW->click();
        save(LocalStation::Loaded(), QStringLiteral("LocalStation-%1").arg(language));
        delete LocalStation::Loaded();
        delete SerialPortSettings::Loaded();
        // Destroys the deleted-later windows so the next language starts with none left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Language is shared state, so it is put back to 0 for whatever runs next.
    Language = 0;
}

} // namespace
} // namespace ktrf

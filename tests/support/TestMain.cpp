#include "platform/FrameStyle.h"
#include "platform/QtSetup.h"
#include "support/TestHome.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Tests leave the user's own settings alone: the run has a home of its own, set before Qt
    // or any library reads the environment.
    const ktrf::testsupport::TestHome home;
    if (!home.ok()) {
        std::fprintf(stderr, "no temporary home folder for the tests\n");
        return 1;
    }
    // Windows under test need an application object; they are never shown on a screen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    // Windows are drawn as the programs draw them.
    ktrf::platform::UseFrameStyle();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

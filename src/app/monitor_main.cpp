#include "engine/TxComm.h"
#include "monitor/Form1.h"
#include "platform/FrameStyle.h"
#include "platform/QtLanguage.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"
#include "search/StartupFlow.h"

#include <QApplication>
#include <memory>

// The register monitor on its own: its start window is the monitor window, and closing it
// ends the program.
int main(int argc, char* argv[]) {
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ktrf::platform::installSystemServices();
    ktrf::platform::UseFrameStyle();
    ktrf::platform::CalmTextCursorWhenIdle();
    ktrf::UseCaptionFonts();
    // The monitor's texts are Chinese only, and so are Qt's own buttons and file dialogs.
    (void)ktrf::platform::UseQtLanguage(ktrf::platform::QtLanguage::Chinese);

    int result = 0;
    {
        // The window goes before the application, and takes the engine window with it.
        ktrf::Form1 monitor;
        monitor.show();
        result = QApplication::exec();
    }
    ktrf::UnloadTxComm();
    return result;
}

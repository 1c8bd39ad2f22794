#include "panels/OpenPanel.h"
#include "platform/FrameStyle.h"
#include "platform/QtSetup.h"
#include "platform/Services.h"
#include "search/FormFind.h"
#include "search/StartupFlow.h"
#include "search/frmStart.h"
#include "setup/SetInitModule.h"

#include <QApplication>
#include <memory>

int main(int argc, char* argv[]) {
    ktrf::platform::PrepareQtForRun();
    QApplication app(argc, argv);
    // Windows hand over to each other: the program ends where a window ends it, never because
    // the last visible window happened to close.
    QApplication::setQuitOnLastWindowClosed(false);
    ktrf::platform::installSystemServices();
    ktrf::platform::UseFrameStyle();
    ktrf::platform::CalmTextCursorWhenIdle();
    ktrf::UseCaptionFonts();
    ktrf::InstallOpenPanel();

    // The search window stays loaded for the rest of the run; it goes before the application.
    std::unique_ptr<ktrf::FormFind> searchWindow;
    ktrf::ShowSearchWindow = [&searchWindow] {
        searchWindow = std::make_unique<ktrf::FormFind>();
        searchWindow->show();
    };

    ktrf::ShowSetInitModule = [](QWidget* opener) { ktrf::SetInitModule::Show(opener); };

    ktrf::frmStart::Show();
    return QApplication::exec();
}

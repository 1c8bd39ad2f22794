#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "search/StartupFlow.h"
#include "search/frmStart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stands in for the search window until it is part of the program: it says so, and closing
// it ends the program as the search window's closing will.
class PendingSearchWindow final : public QWidget {
public:
    PendingSearchWindow() {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral(" KTRF"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        layout->addWidget(new QLabel(QStringLiteral("The search window is not built yet."), this));
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        ktrf::platform::services().programEnd->endProgram();
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Windows hand over to each other: the program ends where a window ends it, never because
    // the last visible window happened to close.
    QApplication::setQuitOnLastWindowClosed(false);
    ktrf::platform::installSystemServices();
    ktrf::UseCaptionFonts();

    ktrf::ShowSearchWindow = [] { (new PendingSearchWindow)->show(); };

    ktrf::frmStart::Show();
    return QApplication::exec();
}

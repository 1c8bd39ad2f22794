#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PerfCounter.h"
#include "platform/ProcessPriority.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramEnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <sys/resource.h>

namespace ktrf::platform {

std::uint64_t SystemPerfCounter::count() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    return static_cast<std::uint64_t>(ns) / 100U;
}

void SystemProcessPriority::raiseToHigh() {
    if (raised_) {
        return;
    }
    raised_ = true;
    // The high priority class; without the privilege to raise it the process keeps its own.
    (void)setpriority(PRIO_PROCESS, 0, -10);
}

QString SystemProgramDir::path() const {
    return QCoreApplication::applicationDirPath();
}

namespace {

// A box or file dialog is owned by no window of the program. Its loop runs timers, and a
// timer may close a window and have it deleted before the box returns (a panel's watchdog
// under its engine's reopen message): a box owned by that window would be destroyed under its
// own loop. It is only kept above, and centred on, the window that was active when it opened;
// the window system forgets that link by itself when that window goes.
void PlaceOverActiveWindow(QWidget& dialog) {
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr) {
        return;
    }
    QWindow* over = active->window()->windowHandle();
    dialog.winId(); // the native window must exist before it can be given a transient parent
    if (over != nullptr && dialog.windowHandle() != nullptr) {
        dialog.windowHandle()->setTransientParent(over);
    }
}

} // namespace

void SystemMessageBoxes::show(const MsgBoxRequest& request) {
    QMessageBox box(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : request.title,
                    request.text, QMessageBox::Ok, nullptr);
    PlaceOverActiveWindow(box);
    box.exec();
}

QString SystemFileDialogs::ask(const FileDialogRequest& request) {
    // The windows write "description |pattern"; Qt wants "description (pattern)".
    QString filter = request.filter;
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        const QString description = filter.left(bar).trimmed();
        const QString pattern = filter.mid(bar + 1).trimmed();
        // A description that already shows its pattern ("数据文件(*.dat)") is a whole Qt
        // filter by itself; giving it the pattern again would show it twice.
        filter = description.contains(pattern)
                     ? description
                     : description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    QFileDialog dialog(nullptr, QString(), QString(), filter);
    PlaceOverActiveWindow(dialog);
    dialog.setAcceptMode(request.mode == FileDialogMode::Save ? QFileDialog::AcceptSave
                                                              : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mode == FileDialogMode::Save ? QFileDialog::AnyFile
                                                            : QFileDialog::ExistingFile);
    // Qt asks before overwriting an existing file and adds the suffix to a bare name.
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

void SystemMessageLoop::doEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SystemProgramEnd::endProgram() {
    if (ended_) {
        return;
    }
    ended_ = true;
    // Leaves every running event loop, nested ones (message boxes) included.
    QCoreApplication::exit(0);
}

} // namespace ktrf::platform

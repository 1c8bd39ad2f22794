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
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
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

// While a dialog runs its loop, a window that shows up (the search window that comes back
// when a panel's watchdog closes the panel the dialog was over) would cover it and leave the
// program blocked behind a box nobody sees. The dialog follows the newcomer and stays on top.
class FollowShownWindows final : public QObject {
public:
    explicit FollowShownWindows(QWidget& dialog) : dialog_(dialog) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FollowShownWindows() override { QCoreApplication::instance()->removeEventFilter(this); }
    FollowShownWindows(const FollowShownWindows&) = delete;
    FollowShownWindows& operator=(const FollowShownWindows&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched == &dialog_) {
            return false;
        }
        auto* shown = qobject_cast<QWidget*>(watched);
        // Another box opened over this one stays above it, and the dialog's own pop-ups are
        // its own: only the program's plain windows are followed.
        if (shown == nullptr || !shown->isWindow() || shown->windowModality() != Qt::NonModal ||
            (shown->windowType() != Qt::Window && shown->windowType() != Qt::Dialog) ||
            dialog_.isAncestorOf(shown)) {
            return false;
        }
        // The new window is mapped after its show event: the dialog is placed once it is.
        QTimer::singleShot(0, &dialog_, [this, window = QPointer<QWidget>(shown)] {
            if (window.isNull() || !window->isVisible() || !dialog_.isVisible()) {
                return;
            }
            if (window->windowHandle() != nullptr && dialog_.windowHandle() != nullptr) {
                dialog_.windowHandle()->setTransientParent(window->windowHandle());
            }
            dialog_.raise();
            dialog_.activateWindow();
        });
        return false;
    }

private:
    QWidget& dialog_;
};

// Qt's file model writes sizes and dates in the system's locale; the dialog shows them in the
// default one, which is the run's language, as are its other texts.
class DetailsInDefaultLocale final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) {
            return QIdentityProxyModel::data(index, role);
        }
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            // A folder has no size shown.
            return files->isDir(file) ? QIdentityProxyModel::data(index, role)
                                      : QVariant(QLocale().formattedDataSize(files->size(file)));
        case kDateColumn:
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

} // namespace

void SystemMessageBoxes::show(const MsgBoxRequest& request) {
    QMessageBox box(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : request.title,
                    request.text, QMessageBox::Ok, nullptr);
    PlaceOverActiveWindow(box);
    const FollowShownWindows follow(box);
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
    // Taken over by the dialog.
    dialog.setProxyModel(new DetailsInDefaultLocale(&dialog));
    PlaceOverActiveWindow(dialog);
    const FollowShownWindows follow(dialog);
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

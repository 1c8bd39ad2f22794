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
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <algorithm>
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

// Set on the boxes and dialogs shown here: they speak for a window, they are not one the user
// works in.
const char* const kOwnDialog = "ktrfOwnDialog";

bool IsProgramWindow(const QWidget* w) {
    return w != nullptr && w->isWindow() && w->isVisible() && !w->property(kOwnDialog).toBool() &&
           w->windowModality() == Qt::NonModal &&
           (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}

// The program window the user worked in last, followed from the window system's activations:
// the one a box or dialog speaks for. What is active when a box opens is not always it: the
// moment a file dialog closes, the dialog itself may still count as active, or nothing does.
class SpokenFor final : public QObject {
public:
    static QWidget* Window() {
        auto* self = Instance();
        if (self != nullptr && IsProgramWindow(self->last_)) {
            return self->last_;
        }
        if (IsProgramWindow(QApplication::activeWindow())) {
            return QApplication::activeWindow();
        }
        // The one it spoke for has gone and its successor is not active yet.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (IsProgramWindow(w)) {
                return w;
            }
        }
        return nullptr;
    }

    // Starts following the activations; a box opened before that finds the active window.
    static SpokenFor* Instance() {
        static QPointer<SpokenFor> instance;
        if (instance.isNull() && QCoreApplication::instance() != nullptr) {
            instance = new SpokenFor(QCoreApplication::instance());
        }
        return instance.data();
    }

private:
    explicit SpokenFor(QObject* app) : QObject(app) {
        Take();
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { Take(); });
    }
    void Take() {
        if (QWidget* active = QApplication::activeWindow(); IsProgramWindow(active)) {
            last_ = active;
        }
    }

    QPointer<QWidget> last_;
};

// Centred over the window, as far as its screen lets it be.
void CentreOver(QWidget& dialog, const QWidget& over) {
    QRect box = dialog.frameGeometry();
    box.moveCenter(over.frameGeometry().center());
    if (const QScreen* screen = over.screen()) {
        const QRect room = screen->availableGeometry();
        box.moveLeft(std::clamp(box.left(), room.left(),
                                std::max(room.left(), room.right() + 1 - box.width())));
        box.moveTop(std::clamp(box.top(), room.top(),
                               std::max(room.top(), room.bottom() + 1 - box.height())));
    }
    dialog.move(box.topLeft());
}

// A box or file dialog is owned by no window of the program. Its loop runs timers, and a
// timer may close a window and have it deleted before the box returns (a panel's watchdog
// under its engine's message): a box owned by that window would be destroyed under its own
// loop. It is only kept above, and centred on, the window it speaks for: the window system
// forgets that link by itself when that window goes, and the box then moves over the window
// that takes its place (the search window that comes back after a panel), so that the user
// sees what blocks the program rather than a window covering it.
class KeepOverItsWindow final : public QObject {
public:
    explicit KeepOverItsWindow(QWidget& dialog) : dialog_(dialog), over_(SpokenFor::Window()) {
        dialog_.setProperty(kOwnDialog, true);
        dialog_.winId(); // the native window must exist before it can be given a transient parent
        if (!over_.isNull() && over_->windowHandle() != nullptr &&
            dialog_.windowHandle() != nullptr) {
            // Qt centres a dialog over its transient parent when it shows it.
            dialog_.windowHandle()->setTransientParent(over_->windowHandle());
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~KeepOverItsWindow() override { QCoreApplication::instance()->removeEventFilter(this); }
    KeepOverItsWindow(const KeepOverItsWindow&) = delete;
    KeepOverItsWindow& operator=(const KeepOverItsWindow&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && watched == over_.data()) {
            // Its successor, if one shows up, takes it over below; else whatever is left.
            over_ = nullptr;
            MoveOver(nullptr);
            return false;
        }
        if (event->type() != QEvent::Show || watched == &dialog_) {
            return false;
        }
        auto* shown = qobject_cast<QWidget*>(watched);
        // Another box opened over this one stays above it, and the dialog's own pop-ups are
        // its own: only the program's plain windows are followed.
        if (!IsProgramWindow(shown) || dialog_.isAncestorOf(shown)) {
            return false;
        }
        over_ = shown;
        MoveOver(shown);
        return false;
    }

private:
    // A window that shows up is mapped after its show event, and one that goes may have a
    // successor about to show: the dialog is placed once the loop has taken both in.
    void MoveOver(QWidget* window) {
        QTimer::singleShot(0, &dialog_, [this, target = QPointer<QWidget>(window)] {
            QWidget* over = target.isNull() ? over_.data() : target.data();
            if (over == nullptr) {
                over = SpokenFor::Window();
            }
            if (over == nullptr || !over->isVisible() || !dialog_.isVisible()) {
                return;
            }
            over_ = over;
            if (over->windowHandle() != nullptr && dialog_.windowHandle() != nullptr) {
                dialog_.windowHandle()->setTransientParent(over->windowHandle());
            }
            CentreOver(dialog_, *over);
            dialog_.raise();
            dialog_.activateWindow();
        });
    }

    QWidget& dialog_;
    QPointer<QWidget> over_;
};

// Names a file's type, and picks its icon, from its name alone. Qt's own provider reads the
// start of a file whose name does not settle its type, on the user-interface thread: a file
// whose read blocks (/proc/kmsg, a stalled network mount) would stop the whole program, the
// engine's polling included, for as long as the read does.
class TypesByName final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::icon(info); // folders, devices, pipes: never read
        }
        const QMimeType type = types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return QIcon::fromTheme(type.iconName(),
                                QIcon::fromTheme(type.genericIconName(),
                                                 QFileIconProvider::icon(QFileIconProvider::File)));
    }
    QString type(const QFileInfo& info) const override {
        if (!info.isFile()) {
            return QFileIconProvider::type(info);
        }
        return types_.mimeTypeForFile(info, QMimeDatabase::MatchExtension).comment();
    }

private:
    QMimeDatabase types_;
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

    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// Qt sizes the date column for its own short dates: a whole date and time of the run's locale
// would be cut off in the middle. A column the user made wider (Qt keeps its width) stays so.
void RoomForDates(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>();
    if (view == nullptr) {
        return;
    }
    const QString longest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59)), QLocale::ShortFormat);
    QHeaderView* header = view->header();
    const int needed = view->fontMetrics().horizontalAdvance(longest) +
                       4 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    if (header->count() > DetailsInDefaultLocale::kDateColumn &&
        header->sectionSize(DetailsInDefaultLocale::kDateColumn) < needed) {
        header->resizeSection(DetailsInDefaultLocale::kDateColumn, needed);
    }
}

} // namespace

void SystemMessageBoxes::show(const MsgBoxRequest& request) {
    QMessageBox box(request.icon == MsgIcon::Critical ? QMessageBox::Critical : QMessageBox::NoIcon,
                    request.title.isEmpty() ? QString::fromLatin1(kDefaultTitle) : request.title,
                    request.text, QMessageBox::Ok, nullptr);
    const KeepOverItsWindow keep(box);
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
    static TypesByName types;
    dialog.setIconProvider(&types);
    // Taken over by the dialog.
    dialog.setProxyModel(new DetailsInDefaultLocale(&dialog));
    RoomForDates(dialog);
    const KeepOverItsWindow keep(dialog);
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

#include "platform/BoxPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ktrf::platform {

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
class Follower final : public QObject {
public:
    explicit Follower(QWidget& dialog) : dialog_(dialog), over_(SpokenFor::Window()) {
        dialog_.setProperty(kOwnDialog, true);
        dialog_.winId(); // the native window must exist before it can be given a transient parent
        if (!over_.isNull() && over_->windowHandle() != nullptr &&
            dialog_.windowHandle() != nullptr) {
            // Qt centres a dialog over its transient parent when it shows it.
            dialog_.windowHandle()->setTransientParent(over_->windowHandle());
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Follower() override { QCoreApplication::instance()->removeEventFilter(this); }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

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

} // namespace

KeepOverItsWindow::KeepOverItsWindow(QWidget& box) : follower_(std::make_unique<Follower>(box)) {}

KeepOverItsWindow::~KeepOverItsWindow() = default;

} // namespace ktrf::platform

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
#include <utility>

#ifdef KTRF_HAVE_XCB
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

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

    // Starts following the activations, for the rest of the run.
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

// Gives a box that is up a new transient parent (none: it stands alone). Qt hands a window's
// transient parent to the window system only when it shows the window; on X11 the window
// manager would go on keeping the box with the window it was shown over, gone or not
// (minimising the window that came back would leave the box alone on the desktop).
void SetTransientParent(QWidget& box, QWindow* parent) {
    QWindow* own = box.windowHandle();
    if (own == nullptr) {
        return;
    }
    own->setTransientParent(parent);
#ifdef KTRF_HAVE_XCB
    // The offscreen platform has an X11 interface too, without a connection.
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || !own->isVisible()) {
        return; // Qt tells it when it shows the box
    }
    const auto window = static_cast<xcb_window_t>(own->winId());
    if (parent != nullptr) {
        const auto parentWindow = static_cast<xcb_window_t>(parent->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &parentWindow);
    } else {
        xcb_delete_property(connection, window, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
#endif
}

// Where a window stands with its frame, as the window system last told it. A widget keeps the
// frame's size from the first time it was asked, which may be before the window manager framed
// the window.
QRect FrameOf(const QWidget& w) {
    const QWindow* window = w.windowHandle();
    return window != nullptr ? window->frameGeometry() : w.frameGeometry();
}

// Centred over the window, as far as its screen lets it be.
void CentreOver(QWidget& dialog, const QWidget& over) {
    QRect box = FrameOf(dialog);
    box.moveCenter(FrameOf(over).center());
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
// loop. It is only kept above, and centred on, the window it speaks for, and it hands over
// from a window that goes to the one that takes its place (the search window that comes back
// after a panel), so that the user sees what blocks the program rather than a window covering
// it.
//
// Where a window stands is the window manager's to say: one that shows is placed after it is
// mapped, maybe far from where the program put it. The box is centred from the window's own
// moves, as they are reported, never from where it was asked to stand. Its transient parent is
// only ever a window that is shown, and the box's own questions (a file dialog's "replace?")
// stay centred on it when it moves.
class Follower final : public QObject {
public:
    explicit Follower(QWidget& box) : QObject(&box), box_(box) {
        box_.setProperty(kOwnDialog, true);
        box_.winId(); // the native window must exist before it can be given a transient parent
        // A dialog that Qt shows is centred by Qt over its transient parent; the others, and
        // all of them again once mapped, below.
        Follow(SpokenFor::Window());
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~Follower() override { QCoreApplication::instance()->removeEventFilter(this); }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            if (watched == &box_) {
                boxUnframed_ = true;
                Settle(Place::Box);
            } else if (auto* shown = qobject_cast<QWidget*>(watched); IsQuestion(shown)) {
                Settle(Place::Questions);
            } else if (shown != over_.data() && IsProgramWindow(shown) && !IsOwn(shown) &&
                       (Blocks() || over_.isNull())) {
                // The successor of the window that went, or a window opened meanwhile: the
                // one the user sees now, which a box that blocks the program must not hide.
                // Another box opened over this one stays above it.
                Follow(shown);
            }
            break;
        case QEvent::Hide:
            // A minimised window is still shown: its box goes down with it and comes back
            // with it.
            if (watched == over_.data() && !over_->isVisible()) {
                Follow(SpokenFor::Window());
            }
            break;
        case QEvent::Expose:
            // A window's frame is known once the window manager has shown it: both are placed
            // again then, once. A window manager links a box only to a window it manages: the
            // box is tied again to a window that has just come up.
            if (!over_.isNull() && watched == over_->windowHandle() && overUnframed_) {
                overUnframed_ = false;
                SetTransientParent(box_, over_->windowHandle());
                Settle(Place::Box);
            } else if (watched == box_.windowHandle() && boxUnframed_) {
                boxUnframed_ = false;
                Settle(Place::Box);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (watched == over_.data()) {
                Settle(Place::Box);
            } else if (watched == &box_) {
                Settle(Place::Questions);
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    enum class Place { Box, Questions };

    // A modal box; the others leave the program's windows working.
    bool Blocks() const { return box_.isModal() || box_.windowModality() != Qt::NonModal; }

    // One of the box's own windows; QWidget::isAncestorOf stops at a window's edge.
    bool IsOwn(const QWidget* w) const {
        for (const QWidget* up = w != nullptr ? w->parentWidget() : nullptr; up != nullptr;
             up = up->parentWidget()) {
            if (up == &box_) {
                return true;
            }
        }
        return false;
    }

    // A dialog the box opened over itself, modal to it.
    bool IsQuestion(const QWidget* w) const {
        return w != nullptr && w->isWindow() && w->windowType() == Qt::Dialog && IsOwn(w);
    }

    // The box speaks for `window` from now on; with none, it stands alone until one shows.
    void Follow(QWidget* window) {
        over_ = window;
        overUnframed_ = window != nullptr &&
                        (window->windowHandle() == nullptr || !window->windowHandle()->isExposed());
        // Set at once: the window that went may be destroyed before the loop runs again.
        SetTransientParent(box_, window != nullptr ? window->windowHandle() : nullptr);
        if (window != nullptr) {
            handedOver_ = box_.isVisible();
            Settle(Place::Box);
        }
    }

    // Events come in bursts (a window that shows is resized, mapped, moved by the window
    // manager): the box is placed once the loop has taken them all in.
    void Settle(Place what) {
        (what == Place::Box ? boxDue_ : questionsDue_) = true;
        if (settling_) {
            return;
        }
        settling_ = true;
        QTimer::singleShot(0, this, [this] {
            settling_ = false;
            if (std::exchange(boxDue_, false)) {
                PlaceBox();
            }
            if (std::exchange(questionsDue_, false)) {
                PlaceQuestions();
            }
        });
    }

    void PlaceBox() {
        if (over_.isNull() || !over_->isVisible() || !box_.isVisible()) {
            return;
        }
        CentreOver(box_, *over_);
        if (std::exchange(handedOver_, false)) {
            box_.raise();
            // Only a box that takes every click has the keyboard taken back to it; a window
            // that tells and waits (the search's error window) leaves it where the user is.
            if (Blocks()) {
                box_.activateWindow();
            }
        }
        PlaceQuestions();
    }

    void PlaceQuestions() {
        if (!box_.isVisible()) {
            return;
        }
        for (QWidget* question : box_.findChildren<QWidget*>()) {
            if (IsQuestion(question) && question->isVisible()) {
                CentreOver(*question, box_);
            }
        }
    }

    QWidget& box_;
    QPointer<QWidget> over_;
    bool settling_ = false;
    bool boxDue_ = false;
    bool questionsDue_ = false;
    bool handedOver_ = false;
    bool boxUnframed_ = false;
    bool overUnframed_ = false;
};

} // namespace

void FollowActiveWindows() {
    (void)SpokenFor::Instance();
}

void KeepOverItsWindow(QWidget& box) {
    new Follower(box); // owned by the box
}

} // namespace ktrf::platform

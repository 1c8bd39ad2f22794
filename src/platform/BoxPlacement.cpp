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
#include <cstddef>
#include <utility>
#include <vector>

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

// While a window manager takes a window into its frame, Qt may for a moment know the window
// only by where it stands inside that frame, and give it a frame smaller than the window itself
// (down to 1×1 at the screen's corner). Nothing is to be centred by, or over, such a frame: a
// box centred by it would stand with its corner at its window's centre.
bool FrameKnown(const QWidget& w) {
    const QWindow* window = w.windowHandle();
    if (window == nullptr) {
        return true;
    }
    const QMargins m = window->frameMargins();
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0;
}

// Where the program last centred a box (or a box's own question) over its window, and what the
// window system has said of it since. The size a box is first shown with may not be its last:
// its layout may finish later, a window manager frames it after it is up, and on a busy machine
// a report of the size it was made with may come in after its own. So it is centred again
// whenever its frame takes another size, until the user takes it in hand.
class Placement {
public:
    // Centred over the window, as far as its screen lets it be; false while the window's frame is
    // not known (a report of it comes next).
    bool Centre(QWidget& w, const QWidget& over) {
        if (!FrameKnown(over)) {
            return false;
        }
        QRect frame(QPoint(), FrameSize(w));
        frame.moveCenter(FrameOf(over).center());
        if (const QScreen* screen = over.screen()) {
            const QRect room = screen->availableGeometry();
            frame.moveLeft(std::clamp(frame.left(), room.left(),
                                      std::max(room.left(), room.right() + 1 - frame.width())));
            frame.moveTop(std::clamp(frame.top(), room.top(),
                                     std::max(room.top(), room.bottom() + 1 - frame.height())));
        }
        at_ = frame;
        // The window system says nothing more of a window that it has reported there already.
        // (Qt's own record may be where it was only asked to stand.)
        stood_ = reported_ == at_;
        byHand_ = false;
        // Qt asks for the window itself to stand inside the frame by the margins it knows now.
        const QMargins margins = FrameKnown(w) && w.windowHandle() != nullptr
                                     ? w.windowHandle()->frameMargins()
                                     : QMargins();
        asked_.push_back(at_.topLeft() + QPoint(margins.left(), margins.top()));
        if (asked_.size() > kAskedKept) {
            asked_.erase(asked_.begin());
        }
        w.move(at_.topLeft());
        return true;
    }

    // The window system reported another place or size of `w`: whether it is to be centred
    // again.
    bool Reported(const QWidget& w) {
        if (!FrameKnown(w)) {
            return false; // the window manager is framing it: its own report comes next
        }
        const QRect frame = FrameOf(w);
        reported_ = frame;
        if (at_.isNull()) {
            return false; // not placed yet: it will be by what it is then
        }
        if (frame == at_) {
            stood_ = true;
            misses_ = 0;
            stoodSize_ = ClientSize(w);
            return false;
        }
        // Reports of where it was before may still come in, and a window manager may put it
        // elsewhere than asked (by a frame it had not told of yet); on a busy machine it may
        // even carry out an earlier request of the program's after it reported the last one.
        // It is placed again, but a few times at most where only its place differs: a window
        // manager that will not have it there is not chased for ever.
        const QPoint own = w.windowHandle() != nullptr ? w.windowHandle()->position() : w.pos();
        const bool earlier = !asked_.empty() && own != asked_.back() &&
                             std::find(asked_.begin(), asked_.end(), own) != asked_.end();
        if (!stood_ || earlier) {
            return frame.size() != at_.size() || ++misses_ <= kMisses;
        }
        // Once it has stood where it was put, what else moves it and keeps its size, or resizes
        // a window the user can resize, is the user's hand: it stays where the user left it.
        if (!byHand_) {
            byHand_ = frame.size() == at_.size() ||
                      (w.minimumSize() != w.maximumSize() && ClientSize(w) != stoodSize_);
        }
        return !byHand_;
    }

    // The program gave `w` another size: whether it is to be centred again.
    bool Resized() const { return !byHand_; }

private:
    static constexpr int kMisses = 3;
    static constexpr std::size_t kAskedKept = 16;

    // Its own size as the window system has it: the widget learns of a reported size only after
    // the event filters have seen the report.
    static QSize ClientSize(const QWidget& w) {
        return w.windowHandle() != nullptr ? w.windowHandle()->size() : w.size();
    }

    // The frame's size once the window is moved: Qt holds a window to its own limits, whatever
    // size was reported last. One being framed is placed by its own size until its frame is
    // reported.
    static QSize FrameSize(const QWidget& w) {
        const QSize client = ClientSize(w).expandedTo(w.minimumSize()).boundedTo(w.maximumSize());
        return FrameKnown(w) && w.windowHandle() != nullptr
                   ? client.grownBy(w.windowHandle()->frameMargins())
                   : client;
    }

    QRect at_;                  // the frame the window was put at
    QRect reported_;            // the frame the window system last reported
    QSize stoodSize_;           // the window's own size when it stood there
    std::vector<QPoint> asked_; // where the program asked the window itself to stand, latest last
    bool stood_ = false;        // the window system has reported it there
    bool byHand_ = false;
    int misses_ = 0;
};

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
        // Qt forgets a destroyed event filter by itself, so that a box that outlives the
        // application object still goes quietly.
        QCoreApplication::instance()->installEventFilter(this);
    }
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
                // A size the program gives it (a layout finishing late) places it again.
                if (event->type() == QEvent::Resize && !event->spontaneous() &&
                    boxPlaced_.Resized()) {
                    Settle(Place::Box);
                }
                Settle(Place::Questions);
            } else if (watched == box_.windowHandle()) {
                // What the window system says of the box itself, frame included.
                if (boxPlaced_.Reported(box_)) {
                    Settle(Place::Box);
                }
            } else if (auto [question, placed] = QuestionOf(watched); placed != nullptr) {
                const bool again = watched == question
                                       ? event->type() == QEvent::Resize && !event->spontaneous() &&
                                             placed->Resized()
                                       : placed->Reported(*question);
                if (again) {
                    Settle(Place::Questions);
                }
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

    // The question `watched` is, or whose window it is, with where it was put; none when it is
    // no question of the box shown here.
    std::pair<QWidget*, Placement*> QuestionOf(const QObject* watched) {
        for (auto& [question, placed] : questions_) {
            if (!question.isNull() &&
                (watched == question.data() || watched == question->windowHandle())) {
                return {question.data(), &placed};
            }
        }
        return {nullptr, nullptr};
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
        if (!boxPlaced_.Centre(box_, *over_)) {
            return;
        }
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
        // Those that went are forgotten; one shown again is placed afresh.
        std::erase_if(questions_, [](const auto& entry) {
            return entry.first.isNull() || !entry.first->isVisible();
        });
        if (!box_.isVisible()) {
            return;
        }
        for (QWidget* question : box_.findChildren<QWidget*>()) {
            if (!IsQuestion(question) || !question->isVisible()) {
                continue;
            }
            auto known = std::find_if(questions_.begin(), questions_.end(),
                                      [&](const auto& entry) { return entry.first == question; });
            if (known == questions_.end()) {
                known = questions_.insert(questions_.end(), {question, Placement()});
            }
            known->second.Centre(*question, box_);
        }
    }

    QWidget& box_;
    Placement boxPlaced_;
    std::vector<std::pair<QPointer<QWidget>, Placement>> questions_;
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

/*
 * Adjusts Qt for this program. PrepareQtForRun sets the environment before the application object
 * exists. TextCursorCalmer stops the cursor from blinking after a quiet spell. It watches only the
 * focused widget, moving its event filter there at each focus change. It restores the desktop's
 * blink rate on the next key, click or input-method event, and again when destroyed.
 */
#include "platform/QtSetup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

namespace ktrf::platform {

void PrepareQtForRun() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
}

// blinkMs_ starts as the current blink period, so the destructor has something to restore even if
// Calm never ran.
TextCursorCalmer::TextCursorCalmer(std::chrono::milliseconds calmAfter, QApplication* app)
    : QObject(app), blinkMs_(QGuiApplication::styleHints()->cursorFlashTime()) {
    calm_.setSingleShot(true);
    calm_.setInterval(calmAfter);
    QObject::connect(&calm_, &QTimer::timeout, this, [this] { Calm(); });
    // Any focus change also counts as activity and restarts the countdown.
    QObject::connect(app, &QApplication::focusChanged, this, [this](QWidget* before, QWidget* now) {
        if (before != nullptr) {
            before->removeEventFilter(this);
        }
        if (now != nullptr) {
            now->installEventFilter(this);
        }
        Wake();
    });
    // focusChanged does not fire for a widget that already has focus, so that widget is given the
    // filter here.
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->installEventFilter(this);
    }
    calm_.start();
}

TextCursorCalmer::~TextCursorCalmer() {
    if (calmed_) {
        QGuiApplication::styleHints()->setCursorFlashTime(blinkMs_);
    }
}

bool TextCursorCalmer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
        Wake();
        break;
    default:
        break;
    }
    // The base filter returns false, so every event still reaches its widget. The filter only
    // watches.
    return QObject::eventFilter(watched, event);
}

void TextCursorCalmer::Calm() {
    // Whatever the desktop set meanwhile is what comes back at the next key.
    blinkMs_ = QGuiApplication::styleHints()->cursorFlashTime();
    // When blinking was already off (0), there is nothing to restore, so calmed_ stays false and
    // Wake leaves the setting alone.
    calmed_ = blinkMs_ != 0;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}

void TextCursorCalmer::Wake() {
    if (calmed_) {
        calmed_ = false;
        QGuiApplication::styleHints()->setCursorFlashTime(blinkMs_);
    }
    // The countdown restarts at each call, so calming happens calmAfter after the last activity.
    calm_.start();
}

void CalmTextCursorWhenIdle(std::chrono::milliseconds calmAfter) {
    // The cast gives null unless the application is a QApplication, and then no calmer is made.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app != nullptr) {
        // The application is the parent, so it owns the calmer and deletes it at the end of the
        // run.
        new TextCursorCalmer(calmAfter, app);
    }
}

} // namespace ktrf::platform

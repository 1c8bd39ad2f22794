#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

class QApplication;
class QEvent;

namespace ktrf::platform {

// Chooses, before the application object exists, how Qt runs this process: on Qt's own event
// loop rather than GLib's. The engine wakes the process twice per request for hours on end,
// and each wake-up through GLib's loop walks its sources, locks and checks on top of Qt's own;
// nothing this program uses needs GLib's loop (its message boxes and file dialogs are Qt's
// widgets). A QT_NO_GLIB the user set is left as it is.
void PrepareQtForRun();

// A text cursor blinks while the user works and stands still (shown, not blinking) once no key
// or button was pressed for `calmAfter`, as desktops do; the next key or button brings the blink
// back. A parameter window is left open for hours with the cursor in its station box, and each
// blink would otherwise wake the process and repaint the box. Only the widget with the keyboard
// focus is watched: an application-wide filter would see every event of the process, the
// engine's included. Destroyed, it gives the blink back.
class TextCursorCalmer final : public QObject {
public:
    TextCursorCalmer(std::chrono::milliseconds calmAfter, QApplication* app);
    ~TextCursorCalmer() override;
    TextCursorCalmer(const TextCursorCalmer&) = delete;
    TextCursorCalmer& operator=(const TextCursorCalmer&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Calm();
    void Wake();

    int blinkMs_;
    bool calmed_ = false;
    QTimer calm_;
};

// One calmer for the rest of the run, owned by the application object (which must exist).
void CalmTextCursorWhenIdle(std::chrono::milliseconds calmAfter = std::chrono::seconds(10));

} // namespace ktrf::platform

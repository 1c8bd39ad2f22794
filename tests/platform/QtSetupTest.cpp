#include "platform/QtSetup.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleHints>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

void RunLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class PaintCount : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

// On the real loop: a focused box stops repainting for its cursor once the user has left it
// alone, a key brings the blink back, and the calmer gives the blink back when it goes.
TEST(TextCursorCalmer, TheFocusedBoxStopsBlinkingWhileNobodyTypes) {
    auto* hints = QGuiApplication::styleHints();
    hints->setCursorFlashTime(200);
    QWidget window;
    auto* box = new QLineEdit(QStringLiteral("1"), &window);
    (new QVBoxLayout(&window))->addWidget(box);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    PaintCount count;
    box->installEventFilter(&count);
    RunLoopFor(450);
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_GE(count.paints, 2) << "the cursor should blink at first";

    {
        TextCursorCalmer calmer(std::chrono::milliseconds(300), qApp);
        RunLoopFor(400);
        EXPECT_EQ(hints->cursorFlashTime(), 0);
        count.paints = 0;
        RunLoopFor(500);
        EXPECT_EQ(count.paints, 0) << "a calm cursor repaints nothing";

        QKeyEvent key(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(box, &key);
        EXPECT_EQ(hints->cursorFlashTime(), 200);
        count.paints = 0;
        RunLoopFor(60);
        EXPECT_EQ(hints->cursorFlashTime(), 200) << "calm again only after the idle time";
        RunLoopFor(400);
        EXPECT_EQ(hints->cursorFlashTime(), 0);
    }
    EXPECT_EQ(hints->cursorFlashTime(), 200);
    hints->setCursorFlashTime(-1);
}

TEST(PrepareQtForRun, TheRunIsOnQtsOwnLoop) {
    // The test program, as the program, prepared Qt before its application object.
    EXPECT_STREQ(QAbstractEventDispatcher::instance()->metaObject()->className(),
                 "QUnixEventDispatcherQPA");
}

} // namespace
} // namespace ktrf::platform

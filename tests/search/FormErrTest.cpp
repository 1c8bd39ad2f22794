#include "search/FormErr.h"

#include "common/SharedState.h"
#include "platform/sim/SimPlatform.h"
#include "search/SearchFiles.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class FormErrWindow : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override {
        delete FormErr::Loaded();
        FlushDeletes();
        FindErrMsg.clear();
    }
    platform::sim::SimPlatform sim;
};

TEST_F(FormErrWindow, TitleAndTextFollowTheLanguage) {
    struct Case {
        std::int16_t language;
        QString message;
        QString title;
    };
    for (const Case& c : {Case{0, QStringLiteral("搜索配置错误,请重新设置! "), "错误警告"},
                          Case{1, QStringLiteral("Search format error, please reset."), "Error"}}) {
        Language = c.language;
        FindErrMsg = c.message;
        FormErr* form = FormErr::Show();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), c.title);
        EXPECT_EQ(form->Label1->text(), c.message);
        EXPECT_EQ(form->Command1->text(), "OK");
        form->Command1->click();
        EXPECT_EQ(FormErr::Loaded(), nullptr);
        FlushDeletes();
    }
}

TEST_F(FormErrWindow, OneInstanceKeepsItsTextWhileOpen) {
    FindErrMsg = "first";
    FormErr* form = FormErr::Show();
    form->Label1->setText("port failure"); // the search engine writes its own text
    FindErrMsg = "second";
    EXPECT_EQ(FormErr::Show(), form);
    EXPECT_EQ(form->Label1->text(), "port failure");

    // Closed by its close box, it unloads; the next show loads a new one with the current text.
    form->close();
    EXPECT_EQ(FormErr::Loaded(), nullptr);
    FlushDeletes();
    EXPECT_EQ(FormErr::Show()->Label1->text(), "second");
}

// A refused search's error window stands over the search window, as a box does, and stays with
// it (minimised with it, above it), rather than at the middle of the screen on its own.
TEST_F(FormErrWindow, StandsOverTheSearchWindow) {
    QWidget search(nullptr, Qt::Window);
    search.setGeometry(60, 50, 600, 420);
    search.show();
    search.activateWindow();
    const auto until = [](const std::function<bool()>& done) {
        const QDeadlineTimer deadline(3000);
        while (!done() && !deadline.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return QApplication::activeWindow() == &search; }));

    FindErrMsg = QStringLiteral("Search format error, please reset.");
    FormErr* form = FormErr::Show();
    const auto frame = [](const QWidget& w) { return w.windowHandle()->frameGeometry(); };
    EXPECT_TRUE(until([&] {
        return form->windowHandle() != nullptr &&
               form->windowHandle()->transientParent() == search.windowHandle() &&
               (frame(*form).center() - frame(search).center()).manhattanLength() <= 4;
    })) << "at "
        << frame(*form).center().x() << "," << frame(*form).center().y();
}

} // namespace
} // namespace ktrf

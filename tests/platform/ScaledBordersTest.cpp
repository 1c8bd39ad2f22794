// At 125 %, 150 % and 175 % a logical pixel is not a whole pixel of the screen: every frame and
// every box must still be closed on all four sides, wherever it stands.

#include "platform/CaptionFrame.h"
#include "support/BorderLines.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

struct Kind {
    const char* name;
    QSize size;
    std::function<QWidget*(QWidget*)> make;
};

// One of each kind of border the windows show.
const Kind kKinds[] = {
    {"captioned frame",
     {150, 70},
     [](QWidget* p) { return new CaptionFrame(QStringLiteral("报警配置"), p); }},
    {"bare frame", {150, 70}, [](QWidget* p) { return new CaptionFrame(p); }},
    {"text box", {90, 23}, [](QWidget* p) { return new QLineEdit(QStringLiteral("25.0"), p); }},
    {"drop-down list",
     {120, 23},
     [](QWidget* p) {
         auto* c = new QComboBox(p);
         c->addItem(QStringLiteral("19200"));
         return c;
     }},
    {"button", {80, 27}, [](QWidget* p) { return new QPushButton(QStringLiteral("OK"), p); }},
    {"progress bar",
     {150, 19},
     [](QWidget* p) {
         auto* b = new QProgressBar(p);
         b->setValue(40);
         return b;
     }},
    {"list",
     {120, 80},
     [](QWidget* p) {
         auto* l = new QListWidget(p);
         l->addItem(QStringLiteral("V3238T"));
         return l;
     }},
    {"tree with header", {140, 80}, [](QWidget* p) { return new QTreeWidget(p); }},
    {"text view", {120, 60}, [](QWidget* p) { return new QTextEdit(p); }},
    {"sunken value field",
     {70, 20},
     [](QWidget* p) {
         auto* l = new QLabel(QStringLiteral("12.5"), p);
         l->setFrameShape(QFrame::Panel);
         l->setFrameShadow(QFrame::Sunken);
         return l;
     }},
    {"styled panel",
     {120, 60},
     [](QWidget* p) {
         auto* f = new QFrame(p);
         f->setFrameShape(QFrame::StyledPanel);
         return f;
     }},
};

TEST(ScaledBorders, EveryFrameAndBoxIsClosedOnAllSidesAtEveryScaleWhereverItStands) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // Where it stands decides which part of a device pixel its edges fall on: four places
        // in each direction cover every case at these scales.
        QWidget window;
        window.resize(4 * (kind.size.width() + 13), 4 * (kind.size.height() + 13));
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                QWidget* w = kind.make(&window);
                w->setGeometry(QRect(QPoint(column * (kind.size.width() + 13) + 5 + column,
                                            row * (kind.size.height() + 13) + 5 + row),
                                     kind.size));
            }
        }
        for (const double scale : {1.0, 1.25, 1.5, 1.75, 2.0}) {
            const QStringList open = testsupport::OpenBorders(window, scale);
            EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
} // namespace ktrf::platform

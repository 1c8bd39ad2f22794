// What the user sees of the monitor window: its frames and the text inside them.

#include "MonitorFixture.h"
#include "monitor/Form2.h"
#include "monitor/Form4.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace ktrf {
namespace {

using MonitorLook = MonitorFixture;

// In the program's fonts, no frame's border or caption runs through or touches the text inside
// it, the chart panel's included; the frames' lines meet in step and cover no box's border,
// and every frame and box is whole, in its dialogs too.
TEST_F(MonitorLook, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    form = std::make_unique<Form1>();
    form->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::DrawingFaults(*form, testsupport::Shown::Ever), QStringList());
    // Its dialogs too: adding registers to watch, and deleting them.
    Form2 add(*form);
    add.show();
    Form4 remove(*form);
    remove.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::DrawingFaults(add), QStringList());
    EXPECT_EQ(testsupport::DrawingFaults(remove), QStringList());
}

// Records what the closed port box paints as its text, and in what room.
class LabelProbe final : public QProxyStyle {
public:
    explicit LabelProbe(const QString& style) : QProxyStyle(QStyleFactory::create(style)) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ComboBoxLabel) {
            const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            shown = box->currentText;
            room = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).width() - 2;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QString shown;
    mutable int room = 0;
};

// The port box is narrower than most entries: closed, it keeps the COM number whole and leaves
// out the middle of the device name; open, it shows every entry whole; and the entry chosen is
// always the whole one.
TEST_F(MonitorLook, ThePortListKeepsTheComNumberWholeAndOpensWideEnough) {
    const testsupport::ProgramFonts fonts;
    const QStringList entries{
        QStringLiteral("pts/1 (COM231)"),
        QStringLiteral("ttyS0 (COM1)"),
        QStringLiteral("USB to UART bridge controller (COM33)"),
        QStringLiteral("USB Serial Port (COM7)"),
        QStringLiteral("Isolated USB to RS-485 converter with four channels, port B (COM41)"),
    };
    sim.ports.deviceNames = entries;
    // The program's own style, and one whose open list is only as wide as the box.
    for (const QString& style : {QApplication::style()->name(), QStringLiteral("windows")}) {
        SCOPED_TRACE(style.toStdString());
        form = std::make_unique<Form1>();
        form->show();
        QComboBox* box = form->Combo1;
        ASSERT_EQ(box->count(), entries.size());
        LabelProbe probe(style);
        box->setStyle(&probe);
        const QFontMetrics metrics = box->fontMetrics();
        for (int i = 0; i < entries.size(); ++i) {
            const QString& entry = entries[i];
            SCOPED_TRACE(entry.toStdString());
            box->setCurrentIndex(i);
            probe.shown.clear();
            (void)box->grab();
            EXPECT_EQ(box->currentText(), entry);
            EXPECT_LE(metrics.horizontalAdvance(probe.shown), probe.room)
                << "cut: " << probe.shown.toStdString();
            const QString number = entry.mid(entry.indexOf(QLatin1String("(COM")));
            EXPECT_TRUE(probe.shown.endsWith(number)) << probe.shown.toStdString();
            if (metrics.horizontalAdvance(entry) <= probe.room) {
                EXPECT_EQ(probe.shown, entry);
            }
        }

        box->showPopup();
        QCoreApplication::processEvents();
        const QAbstractItemView* list = box->view();
        EXPECT_TRUE(list->isVisible());
        for (int i = 0; i < entries.size(); ++i) {
            const QModelIndex at = list->model()->index(i, box->modelColumn());
            EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(at).width())
                << entries[i].toStdString() << " is cut in the open list";
        }
        box->hidePopup();
        form.reset();
    }
}

} // namespace
} // namespace ktrf

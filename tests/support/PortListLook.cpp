/*
 * Checks how a combo box of port entries is drawn by putting a proxy style on it that records the
 * text the closed box paints and the width of its edit field. Each entry is selected and the box
 * grabbed so that it paints, and the recorded text is compared with the entry for the selection,
 * fitting, COM suffix, first letter, needless shortening and the ellipsis's height. Then the popup
 * is opened and each item's size hint compared with the list's width. The box's style is reset
 * before the probe, a local, is destroyed.
 */
#include "PortListLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <cstdlib>

namespace ktrf::testsupport {

namespace {

// Records what the closed box paints as its text, and in what room.
class LabelProbe final : public QProxyStyle {
public:
    // The probe wraps the style created from the given name and passes every drawing on to it.
    explicit LabelProbe(const QString& style) : QProxyStyle(QStyleFactory::create(style)) {}
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ComboBoxLabel) {
            const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
            // The text and the room are taken from the same option the label is drawn with, so
            // both belong to this paint.
            shown = box->currentText;
            room = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget).width() - 2;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because drawControl is const and is the only place the paint can be seen.
    mutable QString shown;
    mutable int room = 0;
};

} // namespace

QStringList PortListFaults(QComboBox& box, const QString& style) {
    QStringList faults;
    LabelProbe probe(style);
    box.setStyle(&probe);
    // Metrics are taken once from the box's font and serve every entry and the ellipsis check.
    const QFontMetrics metrics = box.fontMetrics();
    for (int i = 0; i < box.count(); ++i) {
        const QString entry = box.itemText(i);
        box.setCurrentIndex(i);
        // Cleared before each grab so that a paint without a label leaves the text empty instead
        // of the previous entry's.
        probe.shown.clear();
        (void)box.grab();
        const QString shown = probe.shown;
        const auto fault = [&](const QString& what) {
            faults << QStringLiteral("%1: %2 (shown \"%3\" in %4 px)")
                          .arg(entry, what, shown)
                          .arg(probe.room);
        };
        if (box.currentText() != entry) {
            fault(QStringLiteral("the chosen text is \"%1\"").arg(box.currentText()));
        }
        if (metrics.horizontalAdvance(shown) > probe.room) {
            fault(QStringLiteral("cut in the closed box"));
        }
        // The COM suffix runs from "(COM" to the end: for "pts/3 (COM201)" it is "(COM201)", which
        // the shown text must end with.
        const QString number = entry.mid(entry.indexOf(QLatin1String("(COM")));
        if (!shown.endsWith(number)) {
            fault(QStringLiteral("the COM number is not whole"));
        }
        if (!shown.startsWith(entry.front())) {
            fault(QStringLiteral("the name's first letter is gone"));
        }
        // Shortening only counts as a fault when the whole entry's width fits the room.
        if (metrics.horizontalAdvance(entry) <= probe.room && shown != entry) {
            fault(QStringLiteral("shortened though it fits"));
        }
        // Where the name is shortened, the ellipsis stands on the baseline as a full stop
        // does: a CJK face draws it raised, at mid-height.
        if (shown.contains(QChar(0x2026)) &&
            std::abs(metrics.boundingRect(QChar(0x2026)).bottom() -
                     metrics.boundingRect(QLatin1Char('.')).bottom()) > 1) {
            fault(QStringLiteral("the ellipsis is raised off the baseline"));
        }
    }

    box.showPopup();
    // Events are processed so that the popup is shown before its visibility is checked.
    QCoreApplication::processEvents();
    const QAbstractItemView* list = box.view();
    if (!list->isVisible()) {
        faults << QStringLiteral("the list does not open");
    }
    for (int i = 0; i < box.count(); ++i) {
        const QModelIndex at = list->model()->index(i, box.modelColumn());
        // An item whose size hint is wider than the list's viewport counts as cut.
        if (list->viewport()->width() < list->sizeHintForIndex(at).width()) {
            faults << QStringLiteral("%1: cut in the open list").arg(box.itemText(i));
        }
    }
    box.hidePopup();
    // The application's style comes back before `probe` goes out of scope at return.
    box.setStyle(nullptr);
    return faults;
}

} // namespace ktrf::testsupport

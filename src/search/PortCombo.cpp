#include "search/PortCombo.h"

#include "engine/PortList.h"
#include "platform/PortQuery.h"
#include "platform/Services.h"
#include "search/StartupFlow.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

namespace ktrf {

void ListComPorts(QComboBox* Cbo) {
    Cbo->clear();
    Cbo->addItems(PortEntries(platform::services().ports->names()));
    if (Cbo->count() > 0) {
        Cbo->setCurrentIndex(0);
    }
}

QString ShownPortEntry(const QString& entry, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(entry) <= width) {
        return entry;
    }
    // An entry is cut right after its first "(COM" number, so that is where the number starts.
    const qsizetype at = entry.indexOf(QLatin1String("(COM"), 0, Qt::CaseInsensitive);
    if (at < 0) {
        return metrics.elidedText(entry, Qt::ElideMiddle, width);
    }
    const QString number = entry.mid(at);
    const QString name = entry.left(at).trimmed();
    const QString gap = QStringLiteral(" ");
    const int room = width - metrics.horizontalAdvance(gap + number);
    QString shortName = room > 0 ? metrics.elidedText(name, Qt::ElideMiddle, room) : QString();
    // Too narrow for both ends of the name: its start, which tells one adapter from another.
    if (!name.isEmpty() && !shortName.startsWith(name.front()) && room > 0) {
        shortName = metrics.elidedText(name, Qt::ElideRight, room);
    }
    if (shortName.isEmpty()) {
        return metrics.elidedText(number, Qt::ElideRight, width);
    }
    return shortName + gap + number;
}

PortComboBox::PortComboBox(QWidget* parent) : QComboBox(parent) {
    setFont(ArialFace(font()));
}

void PortComboBox::showPopup() {
    // The list opens at least as wide as its widest entry, whatever the style makes of it.
    const bool scrolls = count() > maxVisibleItems();
    const int scrollBar = scrolls ? view()->verticalScrollBar()->sizeHint().width() : 0;
    view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(modelColumn()) +
                                                  2 * view()->frameWidth() + scrollBar));
    QComboBox::showPopup();
}

void PortComboBox::paintEvent(QPaintEvent* /*event*/) {
    // As QComboBox paints itself, with the chosen entry fitted to the text field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The label keeps a pixel free on either side of the field (port entries carry no icon).
    option.currentText = ShownPortEntry(option.currentText, fontMetrics(), field.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace ktrf

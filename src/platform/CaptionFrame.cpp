#include "platform/CaptionFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace ktrf::platform {

namespace {

int TextFlags(const QWidget& w) {
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
    if (!w.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &w)) {
        flags |= Qt::TextHideMnemonic;
    }
    return flags;
}

} // namespace

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

CaptionFrame::CaptionFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

QRect CaptionFrame::CaptionRect() const {
    if (title().isEmpty()) {
        return {};
    }
    const QRect room(kCaptionIndent, 0, std::max(0, width() - kCaptionIndent),
                     fontMetrics().height());
    return style()
        ->itemTextRect(fontMetrics(), room, TextFlags(*this), isEnabled(), title())
        .intersected(rect());
}

QRect CaptionFrame::BorderRect() const {
    // The two lines of the groove straddle the caption's middle.
    const int top =
        title().isEmpty() ? kBareTop : std::max(0, fontMetrics().height() / 2 - kBorderWidth / 2);
    return QRect(0, top, width(), std::max(0, height() - top));
}

QRegion CaptionFrame::InkRegion() const {
    const QRect border = BorderRect();
    QRegion ink = QRegion(border).subtracted(
        border.adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth));
    const QRect caption = CaptionRect();
    if (!caption.isEmpty()) {
        ink -= QRect(caption.left() - kCaptionGap, border.top(), caption.width() + 2 * kCaptionGap,
                     kBorderWidth);
        ink += caption;
    }
    return ink;
}

void CaptionFrame::paintEvent(QPaintEvent* event) {
    // Beneath a child whose value moved, most repaints miss the lines and the caption: there
    // is nothing of the frame's own to draw then, its inside being the window's ground.
    const QRegion ink = InkRegion();
    if (!event->region().intersects(ink)) {
        return;
    }
    QPainter painter(this);
    const QRect border = BorderRect();
    const QRect caption = CaptionRect();
    painter.setClipRegion(ink.subtracted(caption));
    // An etched groove: a shadow line with a light one beside it, light outermost at the
    // bottom and right.
    const QRect groove(border.left(), border.top(), border.width() - 1, border.height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(groove.translated(1, 1).adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawRect(groove.adjusted(0, 0, -1, -1));
    if (!caption.isEmpty()) {
        painter.setClipping(false);
        style()->drawItemText(&painter, caption, TextFlags(*this), palette(), isEnabled(), title(),
                              QPalette::WindowText);
    }
}

} // namespace ktrf::platform

#include "platform/CaptionFrame.h"

#include "platform/DevicePixels.h"

#include <QLabel>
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

// Where a label draws its text, in its own coordinates; empty where it draws none.
QRect LabelTextRect(const QLabel& label) {
    if (label.text().isEmpty()) {
        return {};
    }
    const int m = label.margin();
    const QRect room = label.contentsRect().adjusted(m, m, -m, -m);
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return label.style()->itemTextRect(label.fontMetrics(), room, flags, label.isEnabled(),
                                       label.text());
}

} // namespace

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

CaptionFrame::CaptionFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void CaptionFrame::setOpaque(bool opaque) {
    if (opaque_ != opaque) {
        opaque_ = opaque;
        update();
    }
}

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
    // The two lines of the groove straddle the middle of a caption's line, whether or not
    // this frame has one: a frame that starts level with a captioned one shares its line.
    const int top = std::max(0, fontMetrics().height() / 2 - kBorderWidth / 2);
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
    }
    // A label that stands on the line, or so close that its glyphs would touch it, breaks it
    // as the caption does; the layouts put some headings there.
    for (const QObject* child : children()) {
        const auto* label = qobject_cast<const QLabel*>(child);
        // Most labels stand well inside: their place alone tells, which is cheap. Then the
        // line box, and only then the glyphs, which stand inside both.
        if (label == nullptr || label->isHidden() ||
            !ink.intersects(label->geometry().adjusted(-1, -1, 1, 1))) {
            continue;
        }
        const QRect text = LabelTextRect(*label).translated(label->pos());
        if (text.isEmpty() || !ink.intersects(text.adjusted(-1, -1, 1, 1))) {
            continue;
        }
        const QRect glyphs =
            label->fontMetrics()
                .tightBoundingRect(label->text())
                .translated(text.left(), text.top() + label->fontMetrics().ascent());
        if (ink.intersects(glyphs.adjusted(-1, -1, 1, 1))) {
            ink -= glyphs.adjusted(-kCaptionGap, -kBorderWidth, kCaptionGap, kBorderWidth);
        }
    }
    if (!caption.isEmpty()) {
        ink += caption;
    }
    return ink;
}

QRegion CaptionFrame::GroundRegion() const {
    if (!opaque_) {
        return {};
    }
    // A frame without a caption has nothing of its own above its line, so what stands there
    // stays in sight: the last row of a box just above it, the line of the frame it lies in. A
    // captioned one covers that strip too, or a caption beneath it would show beside its own.
    return title().isEmpty() ? QRegion(BorderRect()) : QRegion(rect());
}

void CaptionFrame::paintEvent(QPaintEvent* event) {
    // Beneath a child whose value moved, most repaints miss the lines and the caption: there
    // is nothing of the frame's own to draw then but, in an opaque one, its ground.
    const QRegion ground = GroundRegion().intersected(event->region());
    const QRegion ink = InkRegion();
    if (ground.isEmpty() && !event->region().intersects(ink)) {
        return;
    }
    QPainter painter(this);
    const QRect caption = CaptionRect();
    {
        // Every row of the groove on whole device pixels, each as wide as one logical pixel's
        // line can be there, so that at 125 % or 150 % no row falls between two and is lost.
        const DevicePixels grid(painter);
        const QRect d = grid.Snap(QRectF(BorderRect()));
        const int t = grid.LineWidth();
        const QRegion inkPixels = grid.Snap(ink.subtracted(caption));
        const QRegion groundPixels = grid.Snap(ground);
        const InDevicePixels device(painter);
        if (!groundPixels.isEmpty()) {
            painter.setClipRegion(groundPixels);
            painter.fillRect(groundPixels.boundingRect(), palette().brush(backgroundRole()));
        }
        if (d.width() >= 2 * t && d.height() >= 2 * t) {
            painter.setClipRegion(inkPixels);
            // An etched groove, in the colours of a sunken edge: the shadow is darker than the
            // ground in any palette (Midlight is not, in some), and as plain as the boxes' own
            // borders; the light line beside it is outermost at the bottom and right.
            const QColor light = palette().color(QPalette::Light);
            DevicePixels::FillLines(painter, d.adjusted(t, t, 0, 0), t, light, light);
            const QColor dark = palette().color(QPalette::Dark);
            DevicePixels::FillLines(painter, d.adjusted(0, 0, -t, -t), t, dark, dark);
        }
    }
    if (!caption.isEmpty()) {
        painter.setClipping(false);
        style()->drawItemText(&painter, caption, TextFlags(*this), palette(), isEnabled(), title(),
                              QPalette::WindowText);
    }
}

} // namespace ktrf::platform

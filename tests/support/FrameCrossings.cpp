#include "support/FrameCrossings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <cstdlib>

namespace ktrf::testsupport {

namespace {

// Where a widget draws its text, in its own coordinates; empty where it draws none.
QRect TextRect(const QWidget& w) {
    if (const auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty()) {
            return {};
        }
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        return label->style()->itemTextRect(label->fontMetrics(), room, flags, label->isEnabled(),
                                            label->text());
    }
    const auto* button = qobject_cast<const QAbstractButton*>(&w);
    const bool radio = qobject_cast<const QRadioButton*>(&w) != nullptr;
    if (button == nullptr || (!radio && qobject_cast<const QCheckBox*>(&w) == nullptr) ||
        button->text().isEmpty()) {
        return {};
    }
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect room = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    return button->style()->itemTextRect(button->fontMetrics(), room,
                                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                         button->isEnabled(), button->text());
}

QString Name(const QWidget& w) {
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className())
                                    : w.objectName();
}

// The frame alone, its children left out, on its own ground.
QImage FrameInk(QGroupBox& frame) {
    QImage image(frame.size(), QImage::Format_RGB32);
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The box the widget's glyphs actually cover within `text`: a line box is taller than what is
// drawn in it.
QRect GlyphBox(const QWidget& w, const QRect& text) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const_cast<QWidget&>(w).render(&image, QPoint(), QRegion(text), QWidget::RenderFlags());
    QRect box;
    for (int y = text.top(); y <= text.bottom(); ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            // Ink, not the faint fringe of a smoothed glyph.
            if (qAlpha(image.pixel(x, y)) > 96) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

QStringList FrameTextCrossings(const QWidget& window, Shown which) {
    const auto shown = [&](const QWidget& w, const QWidget& within) {
        return which == Shown::Ever || w.isVisibleTo(&within);
    };
    QStringList crossings;
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!shown(*frame, window)) {
            continue;
        }
        const QImage ink = FrameInk(*frame);
        const int ground = qGray(frame->palette().color(frame->backgroundRole()).rgb());
        // A faint tint inside the border is ground too; a line or a glyph is not.
        const auto inked = [&](int x, int y) {
            return std::abs(qGray(ink.pixel(x, y)) - ground) > 12;
        };
        for (const QWidget* child : frame->findChildren<QWidget*>()) {
            if (!shown(*child, *frame)) {
                continue;
            }
            QRect text = GlyphBox(*child, TextRect(*child).intersected(child->rect()));
            // Only what its containers leave of it can be seen.
            for (const QWidget* w = child; w != frame && !text.isEmpty(); w = w->parentWidget()) {
                text = text.translated(w->pos()).intersected(w->parentWidget()->rect());
            }
            bool crossed = false;
            for (int y = text.top(); y <= text.bottom() && !crossed; ++y) {
                for (int x = text.left(); x <= text.right() && !crossed; ++x) {
                    if (inked(x, y)) {
                        crossed = true;
                        crossings << QStringLiteral("%1 \"%2\" > %3 \"%4\": frame ink at %5,%6")
                                         .arg(Name(*frame), frame->title(), Name(*child),
                                              child->property("text").toString())
                                         .arg(x)
                                         .arg(y);
                    }
                }
            }
        }
    }
    return crossings;
}

} // namespace ktrf::testsupport

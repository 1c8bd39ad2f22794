#include "support/FrameCrossings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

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
            // A line right against a glyph reads as touching it.
            if (!text.isEmpty()) {
                text = text.adjusted(-1, -1, 1, 1).intersected(frame->rect());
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

namespace {

// One straight stretch of a frame's border, in the window's coordinates: `at` is its row (or
// column), `from` and `to` the ends of its longest run at that row.
struct Line {
    const QGroupBox* frame;
    const char* side;
    bool horizontal;
    int at;
    int from;
    int to;
};

// The outermost ink of each column (or row) seen from one side, taken where most of them
// agree: the caption and the breaks under labels are left aside.
void AddSide(std::vector<Line>& lines, const QGroupBox& frame, const QWidget& window,
             const QImage& ink, int ground, const char* side) {
    const bool horizontal = side[0] == 't' || side[0] == 'b';
    const bool fromEnd = side[0] == 'b' || side[0] == 'r';
    const int across = horizontal ? ink.width() : ink.height();
    const int along = horizontal ? ink.height() : ink.width();
    const auto inked = [&](int a, int d) {
        const QRgb p = horizontal ? ink.pixel(a, d) : ink.pixel(d, a);
        return std::abs(qGray(p) - ground) > 12;
    };
    std::vector<int> first(static_cast<std::size_t>(across), -1);
    std::map<int, int> count;
    for (int a = 0; a < across; ++a) {
        for (int k = 0; k < along / 2; ++k) {
            const int d = fromEnd ? along - 1 - k : k;
            if (inked(a, d)) {
                first[static_cast<std::size_t>(a)] = d;
                ++count[d];
                break;
            }
        }
    }
    if (count.empty()) {
        return;
    }
    const int at = std::max_element(count.begin(), count.end(), [](auto& x, auto& y) {
                       return x.second < y.second;
                   })->first;
    int from = -1;
    int to = -1;
    for (int a = 0; a < across; ++a) {
        if (first[static_cast<std::size_t>(a)] == at) {
            from = from < 0 ? a : from;
            to = a;
        }
    }
    const QPoint origin = frame.mapTo(&window, QPoint(0, 0));
    const int shift = horizontal ? origin.y() : origin.x();
    const int slide = horizontal ? origin.x() : origin.y();
    lines.push_back({&frame, side, horizontal, at + shift, from + slide, to + slide});
}

// Parallel lines this close together read as one line out of step, or as one doubled.
constexpr int kFewPixels = 8;

bool IsControlWithBorder(const QWidget& w) {
    return qobject_cast<const QLineEdit*>(&w) != nullptr ||
           qobject_cast<const QComboBox*>(&w) != nullptr ||
           qobject_cast<const QPushButton*>(&w) != nullptr ||
           qobject_cast<const QProgressBar*>(&w) != nullptr;
}

} // namespace

QStringList FrameLinesOutOfStep(const QWidget& window) {
    std::vector<Line> lines;
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(&window) || frame->width() < 8 || frame->height() < 8) {
            continue;
        }
        const QImage ink = FrameInk(*frame);
        const int ground = qGray(frame->palette().color(frame->backgroundRole()).rgb());
        for (const char* side : {"top", "bottom", "left", "right"}) {
            AddSide(lines, *frame, window, ink, ground, side);
        }
    }
    QStringList found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const Line& a = lines[i];
            const Line& b = lines[j];
            const int apart = std::abs(a.at - b.at);
            // Lines that run side by side, or end to end within a pixel or two.
            const bool beside = a.from <= b.to + 2 && b.from <= a.to + 2;
            // The top lines stand where the frames' drawing puts them. The other edges are
            // where the layout puts them, and a frame it draws close inside another's edge is
            // a box within a box.
            const bool nested = a.frame->isAncestorOf(b.frame) || b.frame->isAncestorOf(a.frame);
            const bool tops = a.side[0] == 't' && b.side[0] == 't';
            if (a.frame == b.frame || a.horizontal != b.horizontal || apart == 0 ||
                apart >= kFewPixels || !beside || (nested && !tops)) {
                continue;
            }
            found << QStringLiteral("%1 \"%2\" %3 at %4 and %5 \"%6\" %7 at %8")
                         .arg(Name(*a.frame), a.frame->title(), QString::fromLatin1(a.side))
                         .arg(a.at)
                         .arg(Name(*b.frame), b.frame->title(), QString::fromLatin1(b.side))
                         .arg(b.at);
        }
    }
    return found;
}

QStringList CoveredControlEdges(QWidget& window) {
    const QImage whole = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList covered;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!IsControlWithBorder(*control) || !control->isVisibleTo(&window) ||
            control->width() < 8 || control->height() < 8) {
            continue;
        }
        const QImage alone = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint at = control->mapTo(&window, QPoint(0, 0));
        const int w = control->width();
        const int h = control->height();
        // The rounded corners take their ground from what lies beneath: left out.
        const int corner = 3;
        QString where;
        const auto check = [&](int x, int y) {
            const QPoint p = at + QPoint(x, y);
            if (where.isEmpty() && whole.rect().contains(p) &&
                whole.pixel(p) != alone.pixel(x, y)) {
                where = QStringLiteral("%1,%2").arg(x).arg(y);
            }
        };
        for (int x = corner; x < w - corner; ++x) {
            check(x, 0);
            check(x, h - 1);
        }
        for (int y = corner; y < h - corner; ++y) {
            check(0, y);
            check(w - 1, y);
        }
        if (!where.isEmpty()) {
            covered << QStringLiteral("%1 \"%2\": its border differs at %3")
                           .arg(Name(*control), control->property("text").toString(), where);
        }
    }
    return covered;
}

QStringList DrawingFaults(QWidget& window, Shown which) {
    return FrameTextCrossings(window, which) + FrameLinesOutOfStep(window) +
           CoveredControlEdges(window);
}

} // namespace ktrf::testsupport

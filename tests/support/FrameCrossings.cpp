#include "support/FrameCrossings.h"

#include "support/BorderLines.h"
#include "support/WindowPixels.h"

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
#include <cmath>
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

// The frame alone, its children left out, on its own ground, where it stands at `scale`.
DrawnPart FrameInk(const QGroupBox& frame, const QWidget& window, double scale) {
    return DrawnAlone(frame, window, scale, frame.palette().color(frame.backgroundRole()),
                      QWidget::DrawWindowBackground);
}

// The box the widget's glyphs actually cover within `text`, in the window's device pixels: a
// line box is taller than what is drawn in it.
QRect GlyphBox(const QWidget& w, const QWidget& window, const QRect& text, double scale) {
    const DrawnPart drawn = DrawnAlone(w, window, scale, Qt::transparent, QWidget::RenderFlags(),
                                       QRegion(text), QImage::Format_ARGB32_Premultiplied);
    const QRect room = drawn.In(text, scale).intersected(drawn.image.rect());
    QRect box;
    for (int y = room.top(); y <= room.bottom(); ++y) {
        for (int x = room.left(); x <= room.right(); ++x) {
            // Ink, not the faint fringe of a smoothed glyph.
            if (qAlpha(drawn.image.pixel(x, y)) > 96) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box.translated(drawn.origin);
}

} // namespace

QStringList FrameTextCrossings(const QWidget& window, Shown which, double scale) {
    scale = ScaleOf(window, scale);
    const auto shown = [&](const QWidget& w, const QWidget& within) {
        return which == Shown::Ever || w.isVisibleTo(&within);
    };
    QStringList crossings;
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!shown(*frame, window)) {
            continue;
        }
        const DrawnPart ink = FrameInk(*frame, window, scale);
        const int ground = qGray(frame->palette().color(frame->backgroundRole()).rgb());
        // A faint tint inside the border is ground too; a line or a glyph is not.
        const auto inked = [&](QPoint p) {
            return std::abs(qGray(ink.image.pixel(p - ink.origin)) - ground) > 12;
        };
        const QRect frameRect = InWindow(*frame, window, frame->rect(), scale);
        for (const QWidget* child : frame->findChildren<QWidget*>()) {
            if (!shown(*child, *frame)) {
                continue;
            }
            const QRect textRect = TextRect(*child).intersected(child->rect());
            if (textRect.isEmpty()) {
                continue;
            }
            // Only what its containers leave of it can be seen.
            QRect visible = textRect;
            for (const QWidget* w = child; w != frame && !visible.isEmpty();
                 w = w->parentWidget()) {
                visible = visible.translated(w->pos()).intersected(w->parentWidget()->rect());
            }
            if (visible.isEmpty()) {
                continue;
            }
            QRect text = GlyphBox(*child, window, textRect, scale)
                             .intersected(InWindow(*frame, window, visible, scale));
            // A line right against a glyph reads as touching it.
            if (!text.isEmpty()) {
                text = text.adjusted(-1, -1, 1, 1).intersected(frameRect);
            }
            bool crossed = false;
            for (int y = text.top(); y <= text.bottom() && !crossed; ++y) {
                for (int x = text.left(); x <= text.right() && !crossed; ++x) {
                    if (inked(QPoint(x, y))) {
                        crossed = true;
                        const QPoint at =
                            frame->mapFrom(&window, QPoint(int(std::floor(x / scale)),
                                                           int(std::floor(y / scale))));
                        crossings << QStringLiteral("%1 \"%2\" > %3 \"%4\": frame ink at %5,%6")
                                         .arg(Name(*frame), frame->title(), Name(*child),
                                              child->property("text").toString())
                                         .arg(at.x())
                                         .arg(at.y());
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
void AddSide(std::vector<Line>& lines, const QGroupBox& frame, const DrawnPart& drawn, int ground,
             const char* side) {
    const QImage& ink = drawn.image;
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
    const int shift = horizontal ? drawn.origin.y() : drawn.origin.x();
    const int slide = horizontal ? drawn.origin.x() : drawn.origin.y();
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

QStringList FrameLinesOutOfStep(const QWidget& window, double scale) {
    scale = ScaleOf(window, scale);
    std::vector<Line> lines;
    for (QGroupBox* frame : window.findChildren<QGroupBox*>()) {
        if (!frame->isVisibleTo(&window) || frame->width() < 8 || frame->height() < 8) {
            continue;
        }
        const DrawnPart ink = FrameInk(*frame, window, scale);
        const int ground = qGray(frame->palette().color(frame->backgroundRole()).rgb());
        for (const char* side : {"top", "bottom", "left", "right"}) {
            AddSide(lines, *frame, ink, ground, side);
        }
    }
    // The outermost pixels of two lines a gap apart stand the gap and one line apart; at a
    // scale each edge may round half a pixel either way.
    const double closeBelow = (kFewPixels - 1.5) * scale + 1;
    QStringList found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            const Line& a = lines[i];
            const Line& b = lines[j];
            const int apart = std::abs(a.at - b.at);
            // Lines that run side by side, or end to end within a pixel or two.
            const int gap = int(std::ceil(2 * scale));
            const bool beside = a.from <= b.to + gap && b.from <= a.to + gap;
            // The top lines stand where the frames' drawing puts them. The other edges are
            // where the layout puts them, and a frame it draws close inside another's edge is
            // a box within a box.
            const bool nested = a.frame->isAncestorOf(b.frame) || b.frame->isAncestorOf(a.frame);
            const bool tops = a.side[0] == 't' && b.side[0] == 't';
            if (a.frame == b.frame || a.horizontal != b.horizontal || apart == 0 ||
                apart >= closeBelow || !beside || (nested && !tops)) {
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

QStringList CoveredControlEdges(QWidget& window, double scale) {
    scale = ScaleOf(window, scale);
    const QImage whole = DrawnWindow(window, scale);
    QStringList covered;
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!IsControlWithBorder(*control) || !control->isVisibleTo(&window) ||
            control->width() < 8 || control->height() < 8) {
            continue;
        }
        const QWidget* beneath = control->parentWidget();
        const DrawnPart alone =
            DrawnAlone(*control, window, scale, beneath->palette().color(beneath->backgroundRole()),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const QRect box = InWindow(*control, window, control->rect(), scale);
        // The rounded corners take their ground from what lies beneath: left out.
        const int corner = int(std::ceil(3 * scale));
        QString where;
        const auto check = [&](int x, int y) {
            const QPoint p(x, y);
            if (where.isEmpty() && whole.rect().contains(p) &&
                whole.pixel(p) != alone.image.pixel(p - alone.origin)) {
                where = QStringLiteral("%1,%2").arg(x - box.left()).arg(y - box.top());
            }
        };
        for (int x = box.left() + corner; x <= box.right() - corner; ++x) {
            check(x, box.top());
            check(x, box.bottom());
        }
        for (int y = box.top() + corner; y <= box.bottom() - corner; ++y) {
            check(box.left(), y);
            check(box.right(), y);
        }
        if (!where.isEmpty()) {
            covered << QStringLiteral("%1 \"%2\": its border differs at %3")
                           .arg(Name(*control), control->property("text").toString(), where);
        }
    }
    return covered;
}

QStringList DrawingFaults(QWidget& window, Shown which, double scale) {
    return FrameTextCrossings(window, which, scale) + FrameLinesOutOfStep(window, scale) +
           CoveredControlEdges(window, scale) + OpenBorders(window, scale);
}

} // namespace ktrf::testsupport

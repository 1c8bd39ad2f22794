#include "support/BorderLines.h"

#include "platform/CaptionFrame.h"
#include "support/WindowPixels.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace ktrf::testsupport {

namespace {

QString Name(const QWidget& w) {
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className())
                                    : w.objectName();
}

bool HasBorder(const QWidget& w) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // The text field inside a drop-down list or a spin box is the outer box's.
        return edit->hasFrame() && qobject_cast<const QComboBox*>(w.parentWidget()) == nullptr &&
               qobject_cast<const QAbstractSpinBox*>(w.parentWidget()) == nullptr;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&w)) {
        return combo->hasFrame();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&w)) {
        return !button->isFlat();
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&w)) {
        return spin->hasFrame();
    }
    if (qobject_cast<const QProgressBar*>(&w) != nullptr) {
        return true;
    }
    if (qobject_cast<const QGroupBox*>(&w) != nullptr) {
        return false; // a frame, looked at on its own
    }
    if (const auto* frame = qobject_cast<const QFrame*>(&w)) {
        const QFrame::Shape shape = frame->frameShape();
        return frame->frameWidth() > 0 &&
               (shape == QFrame::Box || shape == QFrame::Panel || shape == QFrame::StyledPanel ||
                shape == QFrame::WinPanel);
    }
    return false;
}

enum class Side { Top, Bottom, Left, Right };

const char* SideName(Side side) {
    switch (side) {
    case Side::Top:
        return "top";
    case Side::Bottom:
        return "bottom";
    case Side::Left:
        return "left";
    case Side::Right:
        return "right";
    }
    return "";
}

// What a side looks like at one point along it, from the outside in: how deep the first pixel
// that stands out from the ground lies, whether it is darker or lighter, and how many pixels
// alike follow it.
struct Profile {
    int depth;
    int polarity;
    int width;
    bool operator==(const Profile&) const = default;
    bool operator<(const Profile& o) const {
        return std::tie(depth, polarity, width) < std::tie(o.depth, o.polarity, o.width);
    }
};

constexpr int kStandsOut = 12;
constexpr int kAlike = 24;

std::optional<Profile> ProfileAt(const QImage& image, const QRect& box, Side side, int along,
                                 int band, int ground) {
    const auto pixel = [&](int depth) {
        switch (side) {
        case Side::Top:
            return qGray(image.pixel(along, box.top() + depth));
        case Side::Bottom:
            return qGray(image.pixel(along, box.bottom() - depth));
        case Side::Left:
            return qGray(image.pixel(box.left() + depth, along));
        case Side::Right:
            return qGray(image.pixel(box.right() - depth, along));
        }
        return ground;
    };
    const int deepest = std::min(
        band, (side == Side::Top || side == Side::Bottom) ? box.height() / 2 : box.width() / 2);
    for (int d = 0; d < deepest; ++d) {
        const int g = pixel(d);
        if (std::abs(g - ground) <= kStandsOut) {
            continue;
        }
        int width = 1;
        while (d + width < deepest && std::abs(pixel(d + width) - g) <= kAlike &&
               std::abs(pixel(d + width) - ground) > kStandsOut) {
            ++width;
        }
        return Profile{d, g < ground ? -1 : 1, width};
    }
    return std::nullopt;
}

struct Looked {
    const QWidget* widget;
    QRect border;  // in the widget's own coordinates
    QRegion drawn; // where a frame means to draw its line (its caption left out); else empty
    DrawnPart at1; // drawn alone at 1x
    DrawnPart scaled;
    int ground;
};

// The sides of one widget: each at the scale against the same side at 1x.
void CheckSides(const Looked& l, double scale, QStringList& open) {
    const QRect box1 = l.at1.In(l.border, 1.0);
    const QRect box = l.scaled.In(l.border, scale);
    // Where the border starts at the scale, unrounded, in the scaled picture.
    const QPointF start(l.scaled.exact.left() + l.border.left() * scale - l.scaled.origin.x(),
                        l.scaled.exact.top() + l.border.top() * scale - l.scaled.origin.y());
    for (const Side side : {Side::Top, Side::Bottom, Side::Left, Side::Right}) {
        const bool across = side == Side::Top || side == Side::Bottom;
        // At 1x: the profile most of the side has, and where the side has it.
        std::vector<std::optional<Profile>> at1;
        std::map<Profile, int> count;
        const int from1 = across ? box1.left() : box1.top();
        const int to1 = across ? box1.right() : box1.bottom();
        for (int a = from1; a <= to1; ++a) {
            at1.push_back(ProfileAt(l.at1.image, box1, side, a, 3, l.ground));
            if (at1.back()) {
                ++count[*at1.back()];
            }
        }
        if (count.empty()) {
            continue;
        }
        const Profile usual = std::max_element(count.begin(), count.end(), [](auto& x, auto& y) {
                                  return x.second < y.second;
                              })->first;
        const auto lineAt1 = [&](int k) {
            return k >= 0 && k < int(at1.size()) && at1[std::size_t(k)] == usual;
        };
        // Glyphs, a progress bar's chunk and round corners are drawn afresh at each scale and
        // may end a pixel further: two logical pixels either side of them are let be.
        // A caption's strokes can look like a stretch of line: a frame says where its line is.
        const auto meant = [&](int k) {
            if (l.drawn.isEmpty()) {
                return true;
            }
            const QRect& b = l.border;
            switch (side) {
            case Side::Top:
                return l.drawn.contains(QPoint(b.left() + k, b.top()));
            case Side::Bottom:
                return l.drawn.contains(QPoint(b.left() + k, b.bottom()));
            case Side::Left:
                return l.drawn.contains(QPoint(b.left(), b.top() + k));
            case Side::Right:
                return l.drawn.contains(QPoint(b.right(), b.top() + k));
            }
            return false;
        };
        const auto lineAround = [&](int k) {
            for (int j = k - 2; j <= k + 2; ++j) {
                if (!lineAt1(j) || !meant(j)) {
                    return false;
                }
            }
            return true;
        };
        // At the scale: every point whose logical pixel and both neighbours have the line.
        const double from0 = across ? start.x() : start.y();
        const int from = across ? box.left() : box.top();
        const int to = across ? box.right() : box.bottom();
        const int band = int(std::ceil(3 * scale));
        std::optional<Profile> first;
        QString fault;
        for (int a = from; a <= to && fault.isEmpty(); ++a) {
            const int k = int(std::floor((a + 0.5 - from0) / scale));
            if (!lineAround(k)) {
                continue;
            }
            const std::optional<Profile> here =
                ProfileAt(l.scaled.image, box, side, a, band, l.ground);
            const QString where = QStringLiteral("%1 px along").arg(a - from);
            if (!here || here->polarity != usual.polarity) {
                fault = QStringLiteral("its %1 line is lost at %2")
                            .arg(QString::fromLatin1(SideName(side)), where);
            } else if (!first) {
                first = here;
            } else if (here->depth != first->depth) {
                fault = QStringLiteral("its %1 line steps from %2 to %3 px in at %4")
                            .arg(QString::fromLatin1(SideName(side)))
                            .arg(first->depth)
                            .arg(here->depth)
                            .arg(where);
            } else if (here->width != first->width && !l.drawn.isEmpty()) {
                fault = QStringLiteral("its %1 line goes from %2 to %3 px wide at %4")
                            .arg(QString::fromLatin1(SideName(side)))
                            .arg(first->width)
                            .arg(here->width)
                            .arg(where);
            }
        }
        if (!fault.isEmpty()) {
            open << QStringLiteral("%1 \"%2\" at %3x: %4")
                        .arg(Name(*l.widget), l.widget->property("title").toString().isEmpty()
                                                  ? l.widget->property("text").toString()
                                                  : l.widget->property("title").toString())
                        .arg(scale)
                        .arg(fault);
        }
    }
}

} // namespace

QStringList OpenBorders(const QWidget& window, double scale) {
    scale = ScaleOf(window, scale);
    QStringList open;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const auto* frame = qobject_cast<const QGroupBox*>(w);
        if ((frame == nullptr && !HasBorder(*w)) || !w->isVisibleTo(&window) || w->width() < 8 ||
            w->height() < 8) {
            continue;
        }
        const QWidget* beneath = w->parentWidget() != nullptr ? w->parentWidget() : w;
        const QRgb ground = beneath->palette().color(beneath->backgroundRole()).rgb();
        // A frame's line runs below its top edge, through the caption; its children are not its
        // own drawing. A box's inside (a list's items) is.
        const QWidget::RenderFlags flags =
            frame != nullptr ? QWidget::RenderFlags() : QWidget::RenderFlags(QWidget::DrawChildren);
        QRect border = w->rect();
        QRegion drawn;
        if (const auto* captioned = dynamic_cast<const platform::CaptionFrame*>(w)) {
            border = captioned->BorderRect();
            drawn = captioned->InkRegion().subtracted(captioned->CaptionRect());
        }
        Looked l{w,
                 border,
                 drawn,
                 DrawnAlone(*w, *w, 1.0, ground, flags),
                 DrawnAlone(*w, window, scale, ground, flags),
                 qGray(ground)};
        CheckSides(l, scale, open);
    }
    return open;
}

} // namespace ktrf::testsupport

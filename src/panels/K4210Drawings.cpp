// The switch diagrams of the K4210 window, drawn as a small wiring schematic on a white card.
// Pictures (drawn in the picture's own twip space, so they line up with each other at any
// size):
//   "K4210BackgroundPID", "K4210BackgroundALM1", "K4210BackgroundALM2"  2672 x 624
//       source box with its label, closed output-enable contact, change-over switch on its
//       upper branch through the closed external-start contact, lower branch straight on,
//       both joining at the output terminal
//   "K4210ContactOpen"      304 x 296  an open contact, laid over a closed one
//   "K4210ChangeOverLower"  496 x 640  the change-over switch on its lower branch
// The overlays are opaque: they hide the part of the background they cover and redraw the
// wire ends that cross their edges.

#include "panels/Drawings.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>

namespace ktrf {

namespace {

const QColor kGround(255, 255, 255);
const QColor kCardEdge(160, 168, 178);
const QColor kWire(32, 36, 40);
const QColor kSourceFill(214, 230, 247);
const QColor kSourceEdge(46, 90, 136);

constexpr qreal kWireWidth = 20;
// Half the width of the background card's edge line.
constexpr qreal kCardInset = 8;
// The card's top edge stands lower than its other edges: the caption of the external-start
// contact stands above it, between the card and the diagram frame's border.
constexpr qreal kCardTop = 56;
constexpr qreal kDotRadius = 28;

// Background coordinates: the main line, the upper branch, and the x of the fixed points.
constexpr qreal kMainY = 380;
constexpr qreal kUpperY = 188;
constexpr qreal kEnableLeft = 1060;
constexpr qreal kEnableRight = 1244;
constexpr qreal kPivotX = 1640;
constexpr qreal kThrowX = 2000;
constexpr qreal kStartLeft = 2412;
constexpr qreal kStartRight = 2596;
constexpr qreal kJoinX = 2660;
constexpr qreal kTerminalX = 2600;
constexpr qreal kTerminalRadius = 44;

// Where the overlays lie on the background (the layout places them there).
constexpr QPointF kChangeOverOrigin(1568, -8);

// Maps the picture's own twip space onto rect and sets the common pens.
class Canvas {
public:
    Canvas(QPainter& painter, const QRect& rect, qreal width, qreal height) : p_(painter) {
        p_.save();
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setClipRect(rect);
        p_.translate(rect.topLeft());
        p_.scale(rect.width() / width, rect.height() / height);
        wire_ = QPen(kWire, kWireWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }
    ~Canvas() { p_.restore(); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    QPainter& painter() { return p_; }

    void Line(QPointF a, QPointF b) {
        p_.setPen(wire_);
        p_.setBrush(Qt::NoBrush);
        p_.drawLine(a, b);
    }
    // A contact terminal: hollow, the blade rests on it.
    void Terminal(QPointF c) {
        p_.setPen(QPen(kWire, kWireWidth * 0.8));
        p_.setBrush(kGround);
        p_.drawEllipse(c, kDotRadius, kDotRadius);
    }
    // A pivot or joint: filled.
    void Joint(QPointF c) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(kWire);
        p_.drawEllipse(c, kDotRadius, kDotRadius);
    }

private:
    QPainter& p_;
    QPen wire_;
};

// A contact between two terminals at height y; closed lies flat, open is lifted.
void Contact(Canvas& c, qreal left, qreal right, qreal y, bool closed) {
    if (closed) {
        c.Line({left, y}, {right, y});
    } else {
        c.Line({left, y}, {right - 24, y - 104});
    }
    c.Terminal({left, y});
    c.Terminal({right, y});
}

void PaintBackground(QPainter& painter, const QRect& rect, const QString& source) {
    constexpr qreal w = 2672;
    constexpr qreal h = 624;
    Canvas c(painter, rect, w, h);
    QPainter& p = c.painter();
    p.setPen(QPen(kCardEdge, 2 * kCardInset));
    p.setBrush(kGround);
    p.drawRect(QRectF(kCardInset, kCardTop, w - 2 * kCardInset, h - kCardInset - kCardTop));

    // Source box with its label.
    const QRectF box(48, 220, 640, 320);
    p.setPen(QPen(kSourceEdge, 16));
    p.setBrush(kSourceFill);
    p.drawRoundedRect(box, 36, 36);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(190);
    // "ALM1" is wider than "PID": shrink the label until it fits the box with a margin.
    while (font.pixelSize() > 60 &&
           QFontMetricsF(font).horizontalAdvance(source) > box.width() - 120) {
        font.setPixelSize(font.pixelSize() - 10);
    }
    p.setFont(font);
    p.setPen(kSourceEdge);
    p.drawText(box, Qt::AlignCenter, source);

    // Main line through the output-enable contact to the change-over pivot.
    c.Line({box.right(), kMainY}, {kEnableLeft, kMainY});
    c.Line({kEnableRight, kMainY}, {kPivotX, kMainY});
    Contact(c, kEnableLeft, kEnableRight, kMainY, true);

    // Change-over on its upper branch.
    c.Line({kPivotX, kMainY}, {kThrowX, kUpperY});
    c.Joint({kPivotX, kMainY});
    c.Terminal({kThrowX, kUpperY});
    c.Terminal({kThrowX, kMainY});

    // Upper branch through the external-start contact, down to the join.
    c.Line({kThrowX, kUpperY}, {kStartLeft, kUpperY});
    c.Line({kStartRight, kUpperY}, {kJoinX, kUpperY});
    c.Line({kJoinX, kUpperY}, {kJoinX, kMainY});
    Contact(c, kStartLeft, kStartRight, kUpperY, true);

    // Lower branch straight on to the output terminal.
    c.Line({kThrowX, kMainY}, {kTerminalX - kTerminalRadius, kMainY});
    c.Line({kTerminalX + kTerminalRadius, kMainY}, {kJoinX, kMainY});
    c.Terminal({kThrowX, kMainY});
    p.setPen(QPen(kWire, kWireWidth));
    p.setBrush(kGround);
    p.drawEllipse(QPointF(kTerminalX, kMainY), kTerminalRadius, kTerminalRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(kWire);
    p.drawEllipse(QPointF(kTerminalX, kMainY), kTerminalRadius / 2.5, kTerminalRadius / 2.5);
}

void PaintContactOpen(QPainter& painter, const QRect& rect) {
    constexpr qreal w = 304;
    constexpr qreal h = 296;
    Canvas c(painter, rect, w, h);
    // Only the band that the closed contact and the lifted blade take: laid high on the card,
    // the overlay must not cover the card's top edge.
    c.painter().fillRect(QRectF(0, 28, w, h - 56), kGround);
    // The terminals sit where the background's closed contact has them.
    constexpr qreal left = 60;
    constexpr qreal right = 244;
    constexpr qreal y = h / 2;
    c.Line({0, y}, {left, y});
    c.Line({right, y}, {w, y});
    Contact(c, left, right, y, false);
}

void PaintChangeOverLower(QPainter& painter, const QRect& rect) {
    constexpr qreal w = 496;
    constexpr qreal h = 640;
    Canvas c(painter, rect, w, h);
    // It reaches past the background's card at top and bottom: the card's edges stay.
    const qreal cardTop = kCardTop + kCardInset - kChangeOverOrigin.y();
    const qreal cardBottom = 2 * kCardInset - kChangeOverOrigin.y();
    c.painter().fillRect(QRectF(0, cardTop, w, h - cardTop - cardBottom), kGround);
    const QPointF pivot = QPointF(kPivotX, kMainY) - kChangeOverOrigin;
    const QPointF upper = QPointF(kThrowX, kUpperY) - kChangeOverOrigin;
    const QPointF lower = QPointF(kThrowX, kMainY) - kChangeOverOrigin;
    c.Line({0, pivot.y()}, pivot);
    c.Line(upper, {w, upper.y()});
    c.Line(lower, {w, lower.y()});
    c.Line(pivot, lower);
    c.Joint(pivot);
    c.Terminal(upper);
    c.Terminal(lower);
}

} // namespace

bool PaintK4210Drawing(std::string_view name, QPainter& painter, const QRect& rect) {
    if (name == "K4210BackgroundPID") {
        PaintBackground(painter, rect, QStringLiteral("PID"));
    } else if (name == "K4210BackgroundALM1") {
        PaintBackground(painter, rect, QStringLiteral("ALM1"));
    } else if (name == "K4210BackgroundALM2") {
        PaintBackground(painter, rect, QStringLiteral("ALM2"));
    } else if (name == "K4210ContactOpen") {
        PaintContactOpen(painter, rect);
    } else if (name == "K4210ChangeOverLower") {
        PaintChangeOverLower(painter, rect);
    } else {
        return false;
    }
    return true;
}

} // namespace ktrf

// The output switch diagram of the V3238 and V3165 windows, drawn by the program itself.
//
// Pictures (names as the design tables use them):
//   "VContactClosed", "VContactOpen"       output-enable contact, wire at half height
//   "VChangeOverUpper", "VChangeOverLower" change-over: input at half height, the upper branch
//                                          leaves at a quarter, the lower at three quarters
//   "VExtStartClosed", "VExtStartOpen"     external-start contact on the upper branch; also the
//                                          lower branch joining the upper one and the terminal
//   "VSourcePID", "VSourceALM"             the red source label and its lead to the first contact
//
// Each picture is drawn to its own rectangle, transparent where nothing is drawn. The wire
// heights are fractions of the rectangle, chosen so that the pictures placed side by side in a
// diagram frame (see OutputDiagram.h) meet: the contact sits on the change-over's input height,
// and the external-start picture takes both branches at the heights the change-over leaves them.

#include "panels/Drawings.h"

#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ktrf {
namespace {

const QColor kWire(40, 40, 40);
const QColor kClosedBlade(0, 140, 60);
const QColor kOpenBlade(200, 40, 40);
const QColor kChangeOverBlade(30, 90, 200);
const QColor kSourceText(220, 0, 0);

// Wire heights of the change-over and external-start pictures.
constexpr double kUpper = 0.25;
constexpr double kMiddle = 0.5;
constexpr double kLower = 0.75;

class Sketch {
public:
    Sketch(QPainter& painter, const QRect& rect) : p_(painter), r_(rect) {
        p_.setRenderHint(QPainter::Antialiasing, true);
        p_.setBrush(Qt::NoBrush);
    }

    // Heights fall on pixel centres: pictures of different heights placed side by side then
    // put a wire that they share on the same pixel row, not half a pixel apart.
    QPointF At(double fx, double fy) const {
        return {r_.left() + fx * r_.width(), r_.top() + std::floor(fy * r_.height()) + 0.5};
    }
    double Unit() const { return unit_; }

    void Wire(double x1, double y1, double x2, double y2, const QColor& color = kWire,
              double width = 1.6) {
        p_.setPen(QPen(color, width * unit_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p_.drawLine(At(x1, y1), At(x2, y2));
    }
    // A moving blade, a little heavier than the wires so that its state reads at a glance.
    void Blade(double x1, double y1, double x2, double y2, const QColor& color) {
        Wire(x1, y1, x2, y2, color, 2.2);
    }
    void Dot(double fx, double fy, double radius = 2.2) {
        p_.setPen(Qt::NoPen);
        p_.setBrush(kWire);
        p_.drawEllipse(At(fx, fy), radius * unit_, radius * unit_);
        p_.setBrush(Qt::NoBrush);
    }
    void Ring(double fx, double fy, double radius = 2.6) {
        p_.setPen(QPen(kWire, 1.4 * unit_));
        p_.setBrush(Qt::white);
        p_.drawEllipse(At(fx, fy), radius * unit_, radius * unit_);
        p_.setBrush(Qt::NoBrush);
    }
    // The ring of a terminal touching the right edge at height fy, its wire ending in it.
    double TerminalX(double radius = 2.8) const {
        return 1.0 - (radius * unit_ + 1.5) / std::max(1, r_.width());
    }

private:
    QPainter& p_;
    QRect r_;
    // Line widths in pixels: the same in every picture, so that the wires of neighbouring
    // pictures match whatever their sizes.
    static constexpr double unit_ = 1.0;
};

// A make contact on a horizontal wire at height y between x0 and x1 (pivot left, fixed contact
// right). Open, the blade lifts by a third of the span.
void Contact(Sketch& s, double x0, double x1, double y, bool closed) {
    s.Wire(x1, y, x1, y - 0.08);
    if (closed) {
        s.Blade(x0, y, x1, y, kClosedBlade);
    } else {
        const double lift = (x1 - x0) * 0.55;
        s.Blade(x0, y, x1 - 0.04, y - lift, kOpenBlade);
    }
    s.Dot(x0, y);
}

void DrawContact(Sketch& s, bool closed) {
    s.Wire(0.0, kMiddle, 0.3, kMiddle);
    s.Wire(0.7, kMiddle, 1.0, kMiddle);
    Contact(s, 0.3, 0.7, kMiddle, closed);
}

void DrawChangeOver(Sketch& s, bool upper) {
    constexpr double pivot = 0.22;
    constexpr double tip = 0.78;
    s.Wire(0.0, kMiddle, pivot, kMiddle);
    s.Wire(tip, kUpper, 1.0, kUpper);
    s.Wire(tip, kLower, 1.0, kLower);
    s.Blade(pivot, kMiddle, tip, upper ? kUpper : kLower, kChangeOverBlade);
    s.Ring(tip, upper ? kLower : kUpper);
    s.Dot(tip, upper ? kUpper : kLower);
    s.Dot(pivot, kMiddle);
}

void DrawExtStart(Sketch& s, bool closed) {
    constexpr double pivot = 0.1;
    constexpr double fixed = 0.38;
    constexpr double join = 0.86;
    const double terminal = s.TerminalX();
    s.Wire(0.0, kUpper, pivot, kUpper);
    s.Wire(fixed, kUpper, terminal, kUpper);
    Contact(s, pivot, fixed, kUpper, closed);
    // The lower branch bypasses the contact and meets the upper one before the terminal.
    s.Wire(0.0, kLower, join, kLower);
    s.Wire(join, kLower, join, kUpper);
    s.Dot(join, kUpper);
    s.Ring(terminal, kUpper, 2.8);
}

void DrawSource(QPainter& painter, const QRect& rect, const QString& text) {
    Sketch s(painter, rect);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    const int middle = rect.top() + rect.height() / 2;
    painter.setPen(kSourceText);
    painter.drawText(QRect(rect.left(), middle - metrics.height() / 2, textWidth, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    const double from = std::min(1.0, static_cast<double>(textWidth + metrics.averageCharWidth()) /
                                          std::max(1, rect.width()));
    s.Wire(from, kMiddle, 1.0, kMiddle);
}

} // namespace

bool PaintOutputDrawing(std::string_view name, QPainter& painter, const QRect& rect) {
    struct Picture {
        std::string_view name;
        void (*draw)(Sketch&, bool);
        bool state;
    };
    static constexpr Picture kPictures[] = {
        {"VContactClosed", DrawContact, true},      {"VContactOpen", DrawContact, false},
        {"VChangeOverUpper", DrawChangeOver, true}, {"VChangeOverLower", DrawChangeOver, false},
        {"VExtStartClosed", DrawExtStart, true},    {"VExtStartOpen", DrawExtStart, false},
    };
    for (const Picture& picture : kPictures) {
        if (picture.name == name) {
            painter.save();
            Sketch sketch(painter, rect);
            picture.draw(sketch, picture.state);
            painter.restore();
            return true;
        }
    }
    if (name == "VSourcePID" || name == "VSourceALM") {
        painter.save();
        DrawSource(painter, rect,
                   name == "VSourcePID" ? QStringLiteral("PID >") : QStringLiteral("ALM >"));
        painter.restore();
        return true;
    }
    return false;
}

} // namespace ktrf

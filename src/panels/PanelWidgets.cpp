/*
 * Widgets for the design rows. ClickableWidget turns a left press followed by a left release
 * inside its rect into one call of each listener, and the picture and the click area inherit this.
 * The line only paints and lets the mouse through.
 */
#include "panels/PanelWidgets.h"

#include "panels/Drawings.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ktrf {

void ClickableWidget::AddClickListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

// A press of any other button clears the flag, so it cancels a left press still held. Accepting
// keeps the press from reaching the parent.
void ClickableWidget::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickableWidget::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (!click) {
        return;
    }
    // A listener may change the window (hide this widget, add listeners); walk a copy.
    const auto listeners = listeners_;
    for (const auto& listener : listeners) {
        listener();
    }
}

PanelPicture::PanelPicture(std::string_view picture, QWidget* parent)
    : ClickableWidget(parent), picture_(picture) {}

void PanelPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    PaintDrawing(picture_, painter, rect());
}

PanelClickArea::PanelClickArea(QWidget* parent) : ClickableWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

// From (10,40) to (30,20), the widget covers (10,20)-(30,40) and draws from (0,20) to (20,0).
// Mouse transparency lets clicks reach the widgets beneath.
PanelLine::PanelLine(QPoint from, QPoint to, QWidget* parent) : QWidget(parent) {
    const QRect box = QRect(from, to).normalized();
    setGeometry(box);
    from_ = from - box.topLeft();
    to_ = to - box.topLeft();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PanelLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.drawLine(from_, to_);
}

} // namespace ktrf

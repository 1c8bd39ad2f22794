#include "panels/PanelWidgets.h"

#include "panels/Drawings.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace ktrf {

void ClickableWidget::AddClickListener(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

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

void PanelFrame::paintEvent(QPaintEvent* event) {
    if (title().isEmpty() || isCheckable() ||
        style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        QGroupBox::paintEvent(event);
        return;
    }
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const Look look{size(),
                    devicePixelRatioF(),
                    option.palette.cacheKey(),
                    static_cast<int>(option.state),
                    font(),
                    title(),
                    style()};
    if (!(look == look_)) {
        look_ = look;
        caption_ =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        border_ = QPixmap();
    }
    if (event->region().intersects(caption_)) {
        QGroupBox::paintEvent(event);
        return;
    }
    // Made at the first repaint that needs it: most frames are only ever painted whole.
    if (border_.isNull()) {
        border_ = QPixmap(size() * look.pixelRatio);
        border_.setDevicePixelRatio(look.pixelRatio);
        border_.fill(Qt::transparent);
        // Fusion draws the border from the rectangle and the widget's own title; with no text
        // in the option it lays out no caption.
        option.text.clear();
        option.subControls = QStyle::SC_GroupBoxFrame;
        QPainter painter(&border_);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, border_);
}

} // namespace ktrf

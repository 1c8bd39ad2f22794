#include "panels/PanelWidgets.h"

#include "panels/Drawings.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>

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

namespace {

// Whether every pixel of the image in the rectangle has the given value.
bool AllOf(const QImage& image, const QRect& r, QRgb value) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (line[x] != value) {
                return false;
            }
        }
    }
    return true;
}

// The largest rectangle about the image's centre, found along the two lines through it, that
// holds only the centre's value; empty where there is none.
QRect EvenMiddle(const QImage& image) {
    const QPoint c(image.width() / 2, image.height() / 2);
    if (!image.rect().contains(c)) {
        return {};
    }
    const QRgb value = image.pixel(c);
    int left = c.x();
    int right = c.x();
    int top = c.y();
    int bottom = c.y();
    while (left > 0 && image.pixel(left - 1, c.y()) == value) {
        --left;
    }
    while (right + 1 < image.width() && image.pixel(right + 1, c.y()) == value) {
        ++right;
    }
    while (top > 0 && image.pixel(c.x(), top - 1) == value) {
        --top;
    }
    while (bottom + 1 < image.height() && image.pixel(c.x(), bottom + 1) == value) {
        ++bottom;
    }
    QRect r(QPoint(left, top), QPoint(right, bottom));
    // Rounded corners and a caption may reach into the cross's box: shrink it until even.
    while (!r.isEmpty() && !AllOf(image, r, value)) {
        r.adjust(1, 1, -1, -1);
    }
    return r;
}

} // namespace

void PanelFrame::MakePicture(const QStyleOptionGroupBox& option) {
    const qreal ratio = look_.pixelRatio;
    picture_ = QPixmap(size() * ratio);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    {
        QPainter painter(&picture_);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    }
    const QRect even =
        EvenMiddle(picture_.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    if (even.isEmpty()) {
        even_ = QRect();
        return;
    }
    // In the widget's coordinates, only whole pixels that lie wholly inside.
    const int left = static_cast<int>(std::ceil(even.left() / ratio));
    const int top = static_cast<int>(std::ceil(even.top() / ratio));
    const int right = static_cast<int>(std::floor((even.right() + 1) / ratio)) - 1;
    const int bottom = static_cast<int>(std::floor((even.bottom() + 1) / ratio)) - 1;
    even_ = QRect(QPoint(left, top), QPoint(right, bottom));
}

void PanelFrame::paintEvent(QPaintEvent* event) {
    if (isCheckable() ||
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
        picture_ = QPixmap();
        even_ = QRect();
    }
    // Most frames are only ever painted whole: the picture waits for a repaint that needs it.
    if (picture_.isNull() && event->region().boundingRect() != rect()) {
        MakePicture(option);
    }
    if (picture_.isNull() || !event->region().subtracted(even_).isEmpty()) {
        QGroupBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

} // namespace ktrf

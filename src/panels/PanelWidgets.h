#pragma once

// The widgets of the design rows that Qt has no ready-made class for: a picture drawn by the
// program, a transparent click area over a picture, and a straight line.

#include <QWidget>
#include <functional>
#include <string_view>
#include <vector>

namespace ktrf {

// A widget that reports left clicks (press and release inside it) to its listeners.
class ClickableWidget : public QWidget {
public:
    using QWidget::QWidget;
    void AddClickListener(std::function<void()> listener);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<std::function<void()>> listeners_;
    bool pressed_ = false;
};

// A named drawing of ours (PaintDrawing), scaled to the widget.
class PanelPicture final : public ClickableWidget {
public:
    PanelPicture(std::string_view picture, QWidget* parent);
    std::string_view Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string_view picture_;
};

// Draws nothing: it lies over a picture and takes its clicks.
class PanelClickArea final : public ClickableWidget {
public:
    explicit PanelClickArea(QWidget* parent);
};

// A straight line from one corner of the widget's box to the opposite one.
class PanelLine final : public QWidget {
public:
    // Points relative to the parent, in pixels.
    PanelLine(QPoint from, QPoint to, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_;
    QPoint to_;
};

} // namespace ktrf

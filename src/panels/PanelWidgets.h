#pragma once

// The widgets of the design rows that Qt has no ready-made class for: a picture drawn by the
// program, a transparent click area over a picture, and a straight line; and a group frame
// that repaints more cheaply than Qt's.

#include <QGroupBox>
#include <QPixmap>
#include <QStyleOptionGroupBox>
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

// A group frame whose repaint inside its border (beneath a value box or check box of it whose
// value moved, several times a second while a window polls) copies its even inner tint from a
// picture of the frame made once. Qt's own lays the caption out afresh (three times, in Fusion)
// and looks its border picture up by file name at every paint, even for a corner the clip keeps
// of it. A repaint that reaches the border or the caption, and any style but Fusion, is Qt's.
class PanelFrame final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the picture depends on.
    struct Look {
        QSize size;
        qreal pixelRatio = 0;
        qint64 palette = 0;
        int state = 0;
        QFont font;
        QString title;
        const QStyle* style = nullptr;
        bool operator==(const Look&) const = default;
    };
    void MakePicture(const QStyleOptionGroupBox& option);

    Look look_;
    QPixmap picture_;
    // Where the picture is one even tint, in the widget's coordinates. The border is drawn in
    // pieces whose seams overlap; copied from a picture, a seam rounds differently by a level,
    // so only the even inside is ever copied.
    QRect even_;
};

} // namespace ktrf

#pragma once

// The toolkit's group frame as the windows were laid out for. One rule places every frame's
// top line, with a caption or without: half the font's height down, so that frames which
// start level have one line, and a child placed just under a caption (16 px down, as the
// layouts put headings) sits inside the frame. The caption breaks the line, and so does a
// label that stands on it. Qt's own group boxes draw the caption above the frame and the line
// a whole caption lower, through such a child.

#include <QGroupBox>

namespace ktrf::platform {

class CaptionFrame : public QGroupBox {
public:
    explicit CaptionFrame(QWidget* parent = nullptr);
    CaptionFrame(const QString& title, QWidget* parent = nullptr);

    // An opaque frame hides what lies beneath it (a frame laid over others, one of several
    // pages at one place). See GroundRegion() for where.
    void setOpaque(bool opaque);

    // Where the caption's text is drawn; empty without a caption.
    QRect CaptionRect() const;
    // The rectangle the border runs along, kBorderWidth pixels wide on its inside.
    QRect BorderRect() const;
    // Every pixel the border and the caption may paint, in the frame's coordinates.
    QRegion InkRegion() const;
    // What an opaque frame covers with its ground; empty for one that is not.
    QRegion GroundRegion() const;

    static constexpr int kBorderWidth = 2;
    static constexpr int kCaptionIndent = 8;
    static constexpr int kCaptionGap = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool opaque_ = false;
};

} // namespace ktrf::platform

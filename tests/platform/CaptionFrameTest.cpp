// Every frame has its top line half a caption's height down, caption or not, broken where the
// caption or a label stands on it; its groove is as plain as a box's border; an opaque frame
// without a caption leaves the strip above its line to what lies beneath.

#include "platform/CaptionFrame.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

QImage Render(QWidget& w) {
    QImage image(w.size(), QImage::Format_RGB32);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

struct Ink {
    QImage image;
    int ground;
    bool at(int x, int y) const { return std::abs(qGray(image.pixel(x, y)) - ground) > 12; }
    int firstDown(int x) const {
        int y = 0;
        while (y < image.height() && !at(x, y)) {
            ++y;
        }
        return y;
    }
};

Ink FrameInk(CaptionFrame& frame) {
    return {Render(frame), qGray(frame.palette().color(frame.backgroundRole()).rgb())};
}

TEST(CaptionFrame, TopLineStandsHalfACaptionDownWithOrWithoutOneAndBreaksAtTheCaption) {
    const int middle = CaptionFrame().fontMetrics().height() / 2;
    for (const char* text : {"控温输出通道配置", "PID Output", ""}) {
        SCOPED_TRACE(text);
        CaptionFrame frame(QString::fromUtf8(text));
        frame.resize(240, 80);
        const Ink ink = FrameInk(frame);

        // Right of any caption, the top line; the left side comes down from it and the bottom
        // closes it.
        const int line = ink.firstDown(frame.width() - 20);
        EXPECT_EQ(line, middle - CaptionFrame::kBorderWidth / 2);
        EXPECT_EQ(ink.firstDown(0), line);
        EXPECT_TRUE(ink.at(frame.width() / 2, frame.height() - 1));
        if (*text == '\0') {
            continue;
        }
        // Just before the caption's first glyph the line is broken, and the caption stands
        // across it.
        const QRect caption = frame.CaptionRect();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_LT(caption.top(), line);
        EXPECT_GT(caption.bottom(), line);
        for (int y = line; y < line + CaptionFrame::kBorderWidth; ++y) {
            EXPECT_FALSE(ink.at(caption.left() - 1, y)) << "row " << y;
        }
        EXPECT_TRUE(ink.at(caption.left() - CaptionFrame::kCaptionGap - 2, line));
    }
}

// A label the layout puts on a frame's line, or just against it, breaks the line where its
// text stands; one clear of the line leaves it whole.
TEST(CaptionFrame, ALabelStandingOnTheLineBreaksItAsTheCaptionDoes) {
    const int line = CaptionFrame().BorderRect().top();
    const int height = CaptionFrame().fontMetrics().height();
    const struct {
        int top;
        bool breaks;
    } cases[] = {{line - height / 2, true}, {line + 2 - height, true}, {line + 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        CaptionFrame frame;
        frame.resize(300, 80);
        auto* label = new QLabel(QStringLiteral("外控启动(掉电不保持)"), &frame);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(40, c.top, 220, height);
        const Ink ink = FrameInk(frame);
        // The frame alone: the label's own pixels are left out of its picture.
        const int advance = label->fontMetrics().horizontalAdvance(label->text());
        const int textLeft = label->x() + (label->width() - advance) / 2;
        EXPECT_EQ(!ink.at(textLeft + 4, line), c.breaks);
        EXPECT_TRUE(ink.at(label->x() + 2, line)) << "the line goes on beside the text";
        EXPECT_TRUE(ink.at(frame.width() - 10, line));
    }
}

// The groove's shadow is the darker of its two lines: darker than the ground whatever the
// palette, and at least as plain as the border of a text box beside it.
TEST(CaptionFrame, TheGrooveIsAsPlainAsATextBoxBorderInAnyPalette) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    dark.setColor(QPalette::Midlight, QColor(0x50, 0x50, 0x50)); // lighter than the ground
    dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
    dark.setColor(QPalette::Light, QColor(0x60, 0x60, 0x60));
    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {{"standard", QPalette()}, {"dark, Midlight lighter than the ground", dark}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptionFrame frame;
        frame.setPalette(c.palette);
        frame.resize(200, 60);
        const QImage image = Render(frame);
        const int ground = qGray(c.palette.color(QPalette::Window).rgb());
        const int x = frame.width() / 2;
        const int shadow = qGray(image.pixel(x, frame.BorderRect().top()));
        EXPECT_LT(shadow, ground);
        if (c.palette == QPalette()) {
            QLineEdit box;
            box.resize(100, 24);
            const QImage boxImage = Render(box);
            EXPECT_LE(shadow, qGray(boxImage.pixel(50, box.height() - 1)))
                << "fainter than the box's bottom border";
        }
    }
}

// An opaque frame hides what lies beneath it; without a caption it leaves the strip above its
// line alone, where a box just above it may end or the line of the frame around it runs.
TEST(CaptionFrame, AnOpaqueFrameWithoutCaptionLeavesTheStripAboveItsLine) {
    for (const char* text : {"", "输入类型"}) {
        SCOPED_TRACE(text);
        QWidget under;
        under.resize(200, 80);
        QPalette red = under.palette();
        red.setColor(QPalette::Window, Qt::red);
        under.setPalette(red);
        under.setAutoFillBackground(true);
        CaptionFrame frame(QString::fromUtf8(text), &under);
        QPalette grey = frame.palette();
        grey.setColor(QPalette::Window, Qt::lightGray);
        frame.setPalette(grey);
        frame.setOpaque(true);
        frame.setGeometry(0, 0, 200, 80);
        const QImage image = under.grab().toImage();
        const QRgb above = image.pixel(frame.width() - 10, 0);
        const QRgb inside = image.pixel(frame.width() / 2, frame.height() / 2);
        EXPECT_EQ(above == qRgb(255, 0, 0), *text == '\0');
        EXPECT_NE(inside, qRgb(255, 0, 0));
    }
}

} // namespace
} // namespace ktrf::platform

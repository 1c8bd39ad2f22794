// A captioned frame draws its top line through the middle of its caption and breaks it where
// the caption stands; a frame without one keeps its line near its top.

#include "platform/CaptionFrame.h"

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <gtest/gtest.h>

namespace ktrf::platform {
namespace {

TEST(CaptionFrame, TopLineRunsThroughTheCaptionsMiddleAndBreaksThere) {
    const struct {
        const char* caption;
        bool bare;
    } cases[] = {{"控温输出通道配置", false}, {"PID Output", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        CaptionFrame frame(QString::fromUtf8(c.caption));
        frame.resize(240, 80);
        QImage image(frame.size(), QImage::Format_RGB32);
        frame.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        const int ground = qGray(frame.palette().color(frame.backgroundRole()).rgb());
        const auto inked = [&](int x, int y) {
            return std::abs(qGray(image.pixel(x, y)) - ground) > 12;
        };
        const auto firstInkDown = [&](int x) {
            int y = 0;
            while (y < image.height() && !inked(x, y)) {
                ++y;
            }
            return y;
        };

        // Right of the caption, the top line.
        const int line = firstInkDown(frame.width() - 20);
        if (c.bare) {
            EXPECT_EQ(line, CaptionFrame::kBareTop);
            continue;
        }
        const int middle = frame.fontMetrics().height() / 2;
        EXPECT_GE(line, middle - CaptionFrame::kBorderWidth);
        EXPECT_LE(line, middle);
        // The left side comes down from it and the bottom closes it.
        EXPECT_EQ(firstInkDown(0), line);
        EXPECT_TRUE(inked(frame.width() / 2, frame.height() - 1));
        // Just before the caption's first glyph the line is broken, and the caption stands
        // across it.
        const QRect caption = frame.CaptionRect();
        ASSERT_FALSE(caption.isEmpty());
        EXPECT_LT(caption.top(), line);
        EXPECT_GT(caption.bottom(), line);
        for (int y = line; y < line + CaptionFrame::kBorderWidth; ++y) {
            EXPECT_FALSE(inked(caption.left() - 1, y)) << "row " << y;
        }
        EXPECT_TRUE(inked(caption.left() - CaptionFrame::kCaptionGap - 2, line));
    }
}

} // namespace
} // namespace ktrf::platform

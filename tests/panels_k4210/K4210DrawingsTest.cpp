// The K4210 switch pictures line up: an overlay laid where the layout puts it hides the
// closed switch under it and carries the wires on across its edges.

#include "panels/Drawings.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// Pixels per twip for the test renderings: large enough that a wire is several pixels wide.
constexpr double kScale = 0.25;
constexpr int kBackW = 2672;
constexpr int kBackH = 624;

QRect Px(double left, double top, double width, double height) {
    return QRectF(left * kScale, top * kScale, width * kScale, height * kScale).toRect();
}

struct Overlay {
    const char* name;
    // Left, top, width, height relative to the background, in twips.
    double left, top, width, height;
};
// Switch pictures relative to the background picture, from the diagram frame's layout.
constexpr Overlay kEnable{"K4210ContactOpen", 1360 - 360, 472 - 240, 304, 296};
constexpr Overlay kChangeOver{"K4210ChangeOverLower", 1928 - 360, 232 - 240, 496, 640};
constexpr Overlay kStart{"K4210ContactOpen", 2712 - 360, 280 - 240, 304, 296};

QImage Render(std::initializer_list<Overlay> overlays) {
    QImage img(Px(0, 0, kBackW, kBackH).size(), QImage::Format_RGB32);
    img.fill(Qt::gray);
    QPainter p(&img);
    EXPECT_TRUE(PaintDrawing("K4210BackgroundPID", p, Px(0, 0, kBackW, kBackH)));
    for (const Overlay& o : overlays) {
        EXPECT_TRUE(PaintDrawing(o.name, p, Px(o.left, o.top, o.width, o.height)));
    }
    return img;
}

bool Dark(const QImage& img, double x, double y) {
    const QPoint at = QPointF(x * kScale, y * kScale).toPoint();
    return qGray(img.pixel(at)) < 100;
}

TEST(K4210Drawings, EveryNamedPictureIsDrawnAndOthersAreNot) {
    QImage img(200, 60, QImage::Format_RGB32);
    QPainter p(&img);
    for (const char* name : {"K4210BackgroundPID", "K4210BackgroundALM1", "K4210BackgroundALM2",
                             "K4210ContactOpen", "K4210ChangeOverLower"}) {
        EXPECT_TRUE(PaintK4210Drawing(name, p, img.rect())) << name;
    }
    EXPECT_FALSE(PaintK4210Drawing("K4210Nothing", p, img.rect()));
}

TEST(K4210Drawings, OverlaysOpenTheSwitchesAndKeepTheWiresWhole) {
    const QImage closed = Render({});
    const QImage open = Render({kEnable, kChangeOver, kStart});

    struct Probe {
        const char* what;
        double x, y;
        bool darkClosed, darkOpen;
    };
    const Probe probes[] = {
        // Blades: the closed ones vanish under the overlays, the lower branch appears.
        {"output-enable blade", 1152, 380, true, false},
        {"external-start blade", 2504, 188, true, false},
        {"change-over upper blade", 1820, 284, true, false},
        {"change-over lower blade", 1820, 380, false, true},
        // Wires crossing the overlays' edges stay drawn in both states.
        {"wire into output enable", 1004, 380, true, true},
        {"wire out of output enable", 1300, 380, true, true},
        {"wire into change-over", 1572, 380, true, true},
        {"upper wire out of change-over", 2060, 188, true, true},
        {"lower wire out of change-over", 2060, 380, true, true},
        {"wire into external start", 2356, 188, true, true},
        {"join after external start", 2660, 260, true, true},
    };
    for (const Probe& pr : probes) {
        EXPECT_EQ(Dark(closed, pr.x, pr.y), pr.darkClosed) << pr.what << " (switch closed)";
        EXPECT_EQ(Dark(open, pr.x, pr.y), pr.darkOpen) << pr.what << " (switch open)";
    }
}

} // namespace
} // namespace ktrf

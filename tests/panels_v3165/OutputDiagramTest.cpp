// The switch diagram's rows and pictures: each click area lies on the pictures it switches,
// both diagrams bind the right families, and every picture name draws.

#include "panels/OutputDiagram.h"

#include "panels/Drawings.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace ktrf {
namespace {

// Only numberLabel is set among the caption indexes; the first test case expects this diagram's
// three switch captions at Label12 indexes 1, 2 and 3 and the channel caption at Label16 index 5.
constexpr OutputDiagramPlace kControl{.frame = "Frame_Out",
                                      .side = OutputSide::Control,
                                      .enableTag = "[M]64;",
                                      .changeOverTag = "[M]66;",
                                      .extStartTag = "[M]42;",
                                      .numberLabel = 5};
// The alarm diagram sets every caption index itself, in the order enable, change-over, external
// start, which the second test case repeats as {5, 4, 0, 6}.
constexpr OutputDiagramPlace kAlarm{.frame = "Frame_ALM_Out",
                                    .side = OutputSide::Alarm,
                                    .enableTag = "[M]68;",
                                    .changeOverTag = "[M]72;",
                                    .extStartTag = "[M]44;",
                                    .enableLabel = 5,
                                    .changeOverLabel = 4,
                                    .extStartLabel = 0,
                                    .numberLabel = 6,
                                    .diagram = 1};
// These checks run at compile time, so OutputDiagramRows must be constexpr and a malformed tag
// stops the build instead of failing a test.
static_assert(AllTagsWellFormed(OutputDiagramRows(kControl)));
static_assert(AllTagsWellFormed(OutputDiagramRows(kAlarm)));

// Returns a pointer into rows itself, so comparing two results tells which row comes later; gives
// nullptr when no row has that array name and index.
const DesignRow* Find(const std::array<DesignRow, kOutputDiagramRows>& rows, std::string_view array,
                      int index = 0) {
    for (const DesignRow& row : rows) {
        if (row.array == array && row.index == index) {
            return &row;
        }
    }
    return nullptr;
}

// Edges may coincide: a rectangle exactly equal to outer counts as inside.
bool Inside(const TwipRect& inner, const TwipRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

TEST(OutputDiagram, EachClickAreaLiesOnThePicturesOfItsOwnSwitchWithItsCoil) {
    const struct {
        const OutputDiagramPlace* place;
        const char* area;
        // Per switch, the ON picture then the OFF picture; labels holds the three Label12 caption
        // indexes, then the Label16 index of the channel caption.
        const char* pictures[3][2];
        int labels[4];
    } cases[] = {
        {&kControl,
         "PID_MRegCommBox",
         {{"Image_k1Out_ON", "Image_k1Out_OFF"},
          {"Image_Sel_ON", "Image_Sel_OFF"},
          {"Image_k2Out_ON", "Image_k2Out_OFF"}},
         {1, 2, 3, 5}},
        {&kAlarm,
         "ALM_MRegCommBox",
         {{"Image_ALM_k1Out_ON", "Image_ALM_k1Out_OFF"},
          {"Image_ALM_Sel_ON", "Image_ALM_Sel_OFF"},
          {"Image_ALM_k2Out_ON", "Image_ALM_k2Out_OFF"}},
         {5, 4, 0, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area);
        const auto rows = OutputDiagramRows(*c.place);
        // The first row is the diagram's hidden frame, and the loop below requires every other row
        // to sit in it.
        EXPECT_EQ(rows.front().kind, Kind::Frame);
        EXPECT_EQ(rows.front().array, c.place->frame);
        EXPECT_TRUE(rows.front().flags & kHidden);
        for (int sw = 0; sw < 3; ++sw) {
            const DesignRow* area = Find(rows, c.area, sw);
            const DesignRow* on = Find(rows, c.pictures[sw][0]);
            const DesignRow* off = Find(rows, c.pictures[sw][1]);
            ASSERT_TRUE(area && on && off);
            EXPECT_TRUE(Inside(area->twips, on->twips));
            // The click area shares the coil tag with both of its pictures, so one click switches
            // the coil both pictures show.
            EXPECT_EQ(area->tag, on->tag);
            EXPECT_EQ(area->tag, off->tag);
            EXPECT_FALSE(on->flags & kHidden);
            // At rest the ON picture shows and the OFF picture is hidden.
            EXPECT_TRUE(off->flags & kHidden);
            // Click areas come after everything they lie on, so they take the clicks.
            EXPECT_GT(area, on);
            EXPECT_GT(area, off);
            // The area also comes after its caption, so the text cannot take the click.
            EXPECT_GT(area, Find(rows, "Label12", c.labels[sw]));
        }
        EXPECT_EQ(Find(rows, "Label16", c.labels[3])->caption.zh, u"CH1");
        for (const DesignRow& row : rows) {
            if (&row != &rows.front()) {
                EXPECT_EQ(row.in, c.place->frame);
                // The frame row is skipped because its position is measured in its parent, not in
                // the diagram.
                EXPECT_TRUE(Inside(row.twips, kOutputDiagramSize)) << row.array;
            }
        }
    }
}

// Each picture draws something, and the two states of a switch differ.
TEST(OutputDiagram, EveryPictureDrawsAndItsTwoStatesDiffer) {
    // Paints one named drawing into a fresh transparent 86 by 86 image; PaintDrawing must report
    // that it knew the name.
    const auto draw = [](std::string_view name) {
        QImage image(86, 86, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        EXPECT_TRUE(PaintDrawing(name, painter, image.rect())) << name;
        painter.end();
        return image;
    };
    const std::pair<const char*, const char*> pairs[] = {
        {"VContactClosed", "VContactOpen"},
        {"VChangeOverUpper", "VChangeOverLower"},
        {"VExtStartClosed", "VExtStartOpen"},
        {"VSourcePID", "VSourceALM"},
    };
    // Any painted pixel makes a drawing unequal to this untouched image.
    QImage empty(86, 86, QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    for (const auto& [a, b] : pairs) {
        const QImage first = draw(a);
        const QImage second = draw(b);
        EXPECT_NE(first, empty) << a;
        EXPECT_NE(second, empty) << b;
        // The two states of one switch must differ in at least one pixel.
        EXPECT_NE(first, second) << a;
    }
    QImage image(10, 10, QImage::Format_ARGB32);
    QPainter painter(&image);
    // An unknown name is reported as false rather than drawing nothing silently.
    EXPECT_FALSE(PaintOutputDrawing("VNoSuchPicture", painter, image.rect()));
}

} // namespace
} // namespace ktrf

// What a user sees of the real parameter windows, checked on their rendered pixels: frames that
// lie over others hide what is under them, the wires of the output diagrams run on unbroken
// from one picture into the next, and captions keep clear of the lines around them.

#include "common/SharedState.h"
#include "panels/PanelDesigns.h"
#include "panels/PanelForm.h"
#include "platform/CaptionFrame.h"
#include "platform/sim/SimPlatform.h"
#include "support/FrameCrossings.h"
#include "support/ProgramFonts.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace ktrf {
namespace {

constexpr int CaptionFrameBorder = platform::CaptionFrame::kBorderWidth;

class PanelLook : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { Language = 0; }
    platform::sim::SimPlatform sim;
};

const PanelDesign& Design(std::string_view name) {
    for (const RegisteredDesign& d : AllPanelDesigns()) {
        if (d.design->name == name) {
            return *d.design;
        }
    }
    ADD_FAILURE() << "no design " << name;
    return *AllPanelDesigns().front().design;
}

const DesignRow* Row(const PanelDesign& design, std::string_view array, int index = -1) {
    for (const DesignRow& row : design.rows) {
        if (row.array == array && row.index == index) {
            return &row;
        }
    }
    return nullptr;
}

int Gray(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y));
}

// Pixels that differ between two images of one size.
int DifferingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// The download progress and the alarm diagram lie over other controls and frames: inside the
// window they look exactly as they do on their own.
TEST_F(PanelLook, FramesLaidOverOthersHideWhatIsUnderThem) {
    const struct {
        const char* design;
        const char* frame;
    } cases[] = {
        {"K4210", "Frame10"},
        {"V3165", "Frame10"},
        {"V3238", "Frame10"},
        {"V3238", "Frame_ALM_Out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.design) + " " + c.frame);
        PanelForm form(Design(c.design));
        QWidget* frame = form.Control(c.frame);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->parentWidget(), &form);
        frame->setVisible(true);
        const QImage inWindow = form.grab(frame->geometry()).toImage();
        const QImage alone = frame->grab().toImage();
        ASSERT_EQ(inWindow.size(), alone.size());
        EXPECT_EQ(DifferingPixels(inWindow, alone), 0) << "what is under the frame shows through";
    }
}

// A value box or check box whose value moved is repainted on its own, with the frame beneath
// it, and so is a stretch of a frame's border: the window on screen then looks as it does
// painted whole. The offscreen screen's grab is
// the window's backing store, where those partial repaints landed.
TEST_F(PanelLook, ARepaintOfChangedValuesLooksAsTheWholeWindowPainted) {
    // A blinking text cursor would repaint its box between the two pictures.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
    for (const char* name : {"K4210", "V3165", "V3238"}) {
        SCOPED_TRACE(name);
        PanelForm form(Design(name));
        form.show();
        QCoreApplication::processEvents();
        const auto expectAsPaintedWhole = [&form](const char* after) {
            QCoreApplication::processEvents();
            const QImage onScreen = form.screen()
                                        ->grabWindow(form.winId())
                                        .toImage()
                                        .convertToFormat(QImage::Format_RGB32);
            const QImage whole = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(onScreen.size(), whole.size());
            EXPECT_EQ(DifferingPixels(onScreen, whole), 0) << after;
        };
        int changed = 0;
        for (QLineEdit* box : form.findChildren<QLineEdit*>()) {
            if (box->isVisibleTo(&form)) {
                box->setText(QString::number(100 + changed++));
            }
        }
        for (QCheckBox* box : form.findChildren<QCheckBox*>()) {
            if (box->isVisibleTo(&form)) {
                box->setChecked(!box->isChecked());
                ++changed;
            }
        }
        ASSERT_GT(changed, 20);
        expectAsPaintedWhole("values changed");
        for (QGroupBox* frame : form.findChildren<QGroupBox*>()) {
            if (frame->isVisibleTo(&form)) {
                frame->update(QRect(0, frame->height() / 2, frame->width(), 3));
                frame->update(
                    QRect(frame->width() / 4, frame->height() - 6, frame->width() / 2, 6));
            }
        }
        expectAsPaintedWhole("stretches of the frames' borders repainted");
    }
}

// A frame's top line runs through its caption's middle, broken there, as the layouts expect:
// the PID frame's headings, 16 px down, stand inside it, and no frame's border or caption
// runs through the text of a caption, check box or option inside it, on any page, in either
// language, in the program's own fonts.
TEST_F(PanelLook, NoFrameRunsThroughTheTextInsideIt) {
    const testsupport::ProgramFonts fonts;
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        for (const RegisteredDesign& d : AllPanelDesigns()) {
            SCOPED_TRACE(testing::Message() << d.design->name << " language " << language);
            PanelForm form(*d.design);
            EXPECT_EQ(testsupport::FrameTextCrossings(form, testsupport::Shown::Ever),
                      QStringList());
        }
    }
}

TEST_F(PanelLook, HeadingsStandWhereTheLayoutPutsThem) {
    const struct {
        const char* design;
        const char* array;
        int index;
        int top;
    } cases[] = {
        {"V3238", "Label7", 0, 1800}, {"V3238", "Label7", 1, 2280}, {"V3165", "Label7", 0, 1800},
        {"V3165", "Label7", 1, 2280}, {"V3238", "Label13", 0, 240}, {"V3238", "Label13", 3, 240},
        {"V3165", "Label13", 0, 240}, {"V3165", "Label13", 3, 240}, {"K4210", "Label13", 0, 240},
        {"K4210", "Label13", 1, 240}, {"K4210", "Label13", 2, 240}, {"K4210", "Label13", 3, 240},
    };
    for (const auto& c : cases) {
        const DesignRow* row = Row(Design(c.design), c.array, c.index);
        ASSERT_NE(row, nullptr) << c.design << " " << c.array << c.index;
        EXPECT_EQ(row->twips.top, c.top) << c.design << " " << c.array << c.index;
    }
}

// Where the change-over picture meets the external-start picture both branch wires go on
// without a break, whichever way the change-over stands; so does the main line where the
// output-enable contact meets the change-over.
TEST_F(PanelLook, DiagramWiresRunUnbrokenAcrossPictureEdges) {
    const struct {
        const char* design;
        const char* frame;
        const char* prefix; // "Image_" or "Image_ALM_"
    } cases[] = {
        {"V3238", "Frame_Out", "Image_"},
        {"V3238", "Frame_ALM_Out", "Image_ALM_"},
        {"V3165", "Frame_Out", "Image_"},
    };
    for (const auto& c : cases) {
        for (const bool upper : {true, false}) {
            SCOPED_TRACE(std::string(c.design) + " " + c.frame + (upper ? " upper" : " lower"));
            PanelForm form(Design(c.design));
            const std::string p = c.prefix;
            QWidget* frame = form.Control(c.frame);
            QWidget* contact = form.Control(p + "k1Out_ON", 0);
            QWidget* changeOverOn = form.Control(p + "Sel_ON", 0);
            QWidget* changeOverOff = form.Control(p + "Sel_OFF", 0);
            ASSERT_TRUE(frame && contact && changeOverOn && changeOverOff);
            frame->setVisible(true);
            changeOverOn->setVisible(upper);
            changeOverOff->setVisible(!upper);
            const QImage image = frame->grab().toImage();
            const QRect changeOver = changeOverOn->geometry();
            const int ground = Gray(image, 2, image.height() / 2);

            // The row of a wire: the darkest pixel of a column just inside a picture.
            const auto wireRow = [&](int x, int fromY, int toY) {
                int best = fromY;
                for (int y = fromY; y < toY; ++y) {
                    if (Gray(image, x, y) < Gray(image, x, best)) {
                        best = y;
                    }
                }
                return best;
            };
            const auto unbroken = [&](const char* what, int edge, int row) {
                for (int x = edge - 3; x <= edge + 3; ++x) {
                    int darkest = 255;
                    for (int y = row - 1; y <= row + 1; ++y) {
                        darkest = std::min(darkest, Gray(image, x, y));
                    }
                    EXPECT_LT(darkest, ground - 80)
                        << what << ": gap at x " << x << ", row " << row;
                }
            };
            const int middle = changeOver.top() + changeOver.height() / 2;
            const int right = changeOver.right() + 1;
            unbroken("upper branch", right, wireRow(right - 4, changeOver.top(), middle));
            unbroken("lower branch", right, wireRow(right - 4, middle, changeOver.bottom()));
            const int left = contact->geometry().right() + 1;
            unbroken("main line", left,
                     wireRow(left - 3, contact->geometry().top(), contact->geometry().bottom()));
        }
    }
}

// In each K4210 switch diagram the caption over the external-start contact stands on the
// frame's top line, which is broken there as for a caption, and above the diagram's card,
// touching neither.
TEST_F(PanelLook, K4210ExternalStartCaptionsKeepClearOfBorderAndCard) {
    const struct {
        const char* frame;
        int frameIndex;
        int label;
    } cases[] = {{"FrameOut", 0, 2}, {"FrameOut", 3, 11}, {"FrameALM", 0, 14}, {"FrameALM", 1, 17}};
    for (const std::int16_t language : {std::int16_t{0}, std::int16_t{1}}) {
        Language = language;
        PanelForm form(Design("K4210"));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.frame << c.frameIndex << " language " << language);
            QWidget* frame = form.Control(c.frame, c.frameIndex);
            QWidget* caption = form.Control("Label12", c.label);
            QWidget* card = form.Control("Image3", c.frameIndex + (c.frame[5] == 'A' ? 4 : 0));
            ASSERT_TRUE(frame && caption && card);
            ASSERT_EQ(caption->parentWidget(), frame);
            ASSERT_EQ(card->parentWidget(), frame);
            frame->setVisible(true);
            caption->setVisible(false);
            const QImage bare = frame->grab().toImage();
            caption->setVisible(true);
            // The frame's own lines with the caption standing on them, the caption left out.
            QImage lines(frame->size(), QImage::Format_RGB32);
            frame->render(&lines, QPoint(), QRegion(), QWidget::DrawWindowBackground);

            // The border: the first row down a column left of the card that leaves the ground.
            const int column = card->x() / 2;
            int border = 0;
            while (border < bare.height() && Gray(bare, column, border) == Gray(bare, column, 0)) {
                ++border;
            }
            // The card's top edge: the first row under the border, in the caption's middle
            // column, that is not the frame's ground.
            const int middle = caption->geometry().center().x();
            int cardTop = border + 2;
            while (cardTop < bare.height() &&
                   std::abs(Gray(bare, middle, cardTop) - Gray(bare, middle, border + 2)) < 8) {
                ++cardTop;
            }
            // The caption's glyphs, drawn alone on nothing.
            QImage glyphs(caption->size(), QImage::Format_ARGB32_Premultiplied);
            glyphs.fill(Qt::transparent);
            caption->render(&glyphs, QPoint(), QRegion(), QWidget::RenderFlags());
            QRect ink;
            for (int y = 0; y < glyphs.height(); ++y) {
                for (int x = 0; x < glyphs.width(); ++x) {
                    // Ink, not the faint fringe of a smoothed glyph.
                    if (qAlpha(glyphs.pixel(x, y)) > 96) {
                        ink |= QRect(caption->x() + x, caption->y() + y, 1, 1);
                    }
                }
            }
            ASSERT_FALSE(ink.isEmpty());
            ASSERT_LT(cardTop, card->geometry().bottom());
            EXPECT_LT(ink.top(), border + CaptionFrameBorder) << "the caption stands on the line";
            EXPECT_LT(ink.bottom(), cardTop) << "card from row " << cardTop;
            // Nothing of the line in or right against the caption's glyphs, and the line goes
            // on either side of it.
            const QRect around = ink.adjusted(-1, -1, 1, 1);
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x) {
                    ASSERT_EQ(Gray(lines, x, y), Gray(lines, x, 0)) << "line at " << x << "," << y;
                }
            }
            EXPECT_NE(Gray(lines, around.left() - 4, border), Gray(lines, around.left() - 4, 0));
            EXPECT_NE(Gray(lines, around.right() + 4, border), Gray(lines, around.right() + 4, 0));
        }
    }
}

} // namespace
} // namespace ktrf

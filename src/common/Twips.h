#pragma once

// The window layouts are given in twips; on screen 1 twip is 1/15 pixel at 96 dpi. Every
// place that places a control from a twip figure goes through these, so the rounding is the
// same everywhere.

#include <QRect>

namespace ktrf {

inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
    // Round half away from zero, so that a layout and its mirror image stay symmetric.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

// The edges are rounded, not the size: controls that meet in twips meet in pixels, with
// neither a gap nor an overlap between them (a wire that runs from one picture into the next
// stays whole).
inline QRect TwipsRect(int left, int top, int width, int height) {
    const int x = TwipsToPixels(left);
    const int y = TwipsToPixels(top);
    return {x, y, TwipsToPixels(left + width) - x, TwipsToPixels(top + height) - y};
}

} // namespace ktrf

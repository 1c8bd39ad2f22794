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

inline QRect TwipsRect(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

} // namespace ktrf

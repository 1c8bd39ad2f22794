#pragma once

// How the start-up windows hand over to the search window without depending on it, and the
// fonts they use.

#include <QFont>
#include <functional>

namespace ktrf {

// Called by the port choice once the user has confirmed a port (ComName is set by then). It
// must show the search window modeless and return; the window's load runs inside the call.
// main() sets it; tests set it to a probe. While it is unset the port choice shows nothing
// after it closes.
inline std::function<void()> ShowSearchWindow;

// Makes the application font one that can show both the Chinese and the English captions:
// the usual sans-serif face for Latin text and an installed CJK face for Chinese text.
void UseCaptionFonts();

// An Arial-like face of the given point size that still shows Chinese characters (the words
// under the flags are in Arial by design).
QFont ArialFont(int pointSize);
// `font` in that Arial-like face, its size and weight kept.
QFont ArialFace(QFont font);

} // namespace ktrf

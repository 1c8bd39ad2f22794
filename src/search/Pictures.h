#pragma once

#include <QPixmap>
#include <QSize>

namespace ktrf {

// The start window's pictures, drawn at run time.
QPixmap ChineseFlagPicture(QSize size);
QPixmap UnionFlagPicture(QSize size);
// A neutral stand-in for a picture that carries no choice.
QPixmap PlaceholderPicture(QSize size);

} // namespace ktrf

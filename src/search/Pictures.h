#pragma once

#include <QPixmap>
#include <QSize>

namespace ktrf {

// The start window's pictures, drawn at run time.
QPixmap ChineseFlagPicture(QSize size);
QPixmap UnionFlagPicture(QSize size);
// The program's own emblem, square, centred in a picture of any shape.
QPixmap EmblemPicture(QSize size);

} // namespace ktrf

#pragma once

#include <QByteArray>
#include <QImage>

namespace ts {

// An imagery provider's answer in PNG, or in another format Qt reads (WebP where its plug-in is
// installed), as a tile picture without transparency: a transparent pixel is white, the white of
// a missing tile, and a half transparent one lies on white. A null image when it is no picture.
// The tile cache keeps such a tile as JPEG, so the build, the overview and the parent fill read
// every cached tile alike.
QImage pictureOnWhite(const QByteArray& content);

}  // namespace ts

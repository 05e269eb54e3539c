#pragma once

#include <QByteArray>
#include <QImage>

#include "core/tiles/jpeg_check.h"

namespace ts {

// An imagery provider's answer in PNG, or in another format Qt reads (WebP where its plug-in is
// installed), as a tile picture without transparency: a transparent pixel is white, the white of
// a missing tile, and a half transparent one lies on white. A null image when it is no picture.
// The tile cache keeps such a tile as JPEG, so the build, the overview and the parent fill read
// every cached tile alike.
QImage pictureOnWhite(const QByteArray& content);

// Such an answer checked as a tile: its size is read from its header before its pixels are (a
// picture of another size is not decoded), then it must load whole at 256 x 256; `picture` is
// the tile on white, null unless it is one.
struct PictureTile {
    PictureCheck check;
    QImage picture;
};
PictureTile pictureTile(const QByteArray& content);

}  // namespace ts

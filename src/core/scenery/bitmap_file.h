#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <vector>

namespace ts {

// Saves a canvas of format BGR888 as a 24-bit Windows bitmap (rows bottom-up, each padded to four
// bytes). A file that cannot be written is thrown as a BuildFailure with the system's reason.
void saveBitmap(const QImage& canvas, const QString& path);

// Paints tiles of a block's bitmap pure white again after the converter has run, whatever
// converter it was: the compiler takes only 255,255,255 as the null colour, and an adjusted white
// is no longer it. `tiles` lists tile offsets (column, row) within a block `blockTiles` tiles a
// side; the bitmap's own size gives the pixels per tile, so a bitmap left unenlarged is right too.
// The white reaches `margin` pixels beyond each tile (within the bitmap), over what the
// converter's sharpening made of the tile's edge. Nothing else in the file changes. A file that is
// not a readable bitmap is left alone: the compiler reports it.
void restoreWhite(const QString& path, const std::vector<QPoint>& tiles, int blockTiles, int margin = 0);

// Makes every pure-white pixel of a bitmap 254, 254, 254: white is the compiler's null colour, so
// the white of a bitmap no adjust step darkened (snow, a roof) would be a hole. A file that is not
// a readable 24-bit bitmap is left alone.
void keepOffNull(const QString& path);

}  // namespace ts

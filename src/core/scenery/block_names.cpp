/*
 * Builds the names shared by a block's bitmap, control file, mask and compiled file, and derives a
 * block's pixel edges from its zoom.
 */
#include "core/scenery/block_names.h"

#include "core/platform/number_text.h"
#include "core/scenery/build_strips.h"

namespace ts {

QString blockStem(std::int16_t zoom, std::int32_t blockno) {
    // Six zeros are put in front and the last six characters kept: block 3 gives 000003, while a
    // number of more than six digits keeps only its last six.
    return integerText(zoom) + QLatin1Char('_') + (QStringLiteral("000000") + integerText(blockno)).right(6);
}

QString blockSeparator(std::int16_t borderpass) { return borderpass != 0 ? QStringLiteral("B_") : QStringLiteral("_"); }

QString bglBaseName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y) {
    return integerText(zoom) + separator + integerText(x) + QLatin1Char('_') + integerText(y);
}

QString bglName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y) {
    return bglBaseName(zoom, separator, x, y) + QStringLiteral(".bgl");
}

int BuildBlock::tiles() const { return blockTiles(zoom); }
int BuildBlock::canvasPixels() const { return 256 * tiles(); }
bool BuildBlock::enlarged() const { return zoom != 16; }
// Every zoom but 16 is doubled: a painted canvas of 2048 pixels gives 4096.
int BuildBlock::pixels() const { return enlarged() ? 2 * canvasPixels() : canvasPixels(); }

}  // namespace ts

#pragma once

#include <cstdint>
#include <vector>

#include "core/geo/area_tiles.h"
#include "core/scenery/build_block.h"
#include "core/scenery/build_strips.h"

namespace ts {

// The main pass of a polygon run over the blocks of `tiles`' strip: block numbers advance over
// every position as in the ordinary main pass, but only blocks that hold tiles of the run are
// built and copied. First the blend masks of all those blocks are computed on all cores and saved
// as temp/<stem>_blend.tif (8-bit, LZW); a block whose mask is wholly white needs none and is
// built as an ordinary block, one whose mask is wholly black shows nothing and is not built.
// Returns the number of block positions.
std::int32_t polygonpass(BuildContext& ctx, const AreaTiles& tiles);

// The blocks a polygon run builds, in the pass's order: those of the strip that hold a tile of
// the run (AreaTiles::holdsBlock).
std::vector<BlockPosition> polygonBlocks(const AreaTiles& tiles);
std::int64_t polygonBlockCount(const AreaTiles& tiles);

}  // namespace ts

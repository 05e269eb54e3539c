/*
 * Builds a block's land/water mask as the inverted blend mask of the water, and decides reach on
 * the same main-zoom pixel ground.
 */
#include "core/scenery/water_mask.h"

#include <cmath>

#include "core/scenery/blend_mask.h"

namespace ts {

QImage waterMask(const AreaShape& water, int feather, const PixelRect& ground, int edge) {
    QImage mask = blendMask(water, feather, ground, edge);
    mask.invertPixels();
    return mask;
}

bool waterReaches(const AreaShape& water, int feather, const PixelRect& ground) {
    // With feather 0 the limit is still 1, so ground that touches the water counts as reached.
    return !water.empty() && water.distance(ground) < std::max(feather, 1);
}

PixelRect blockGround(const BuildBlock& block, int mainZoom) {
    // Pixels per block tile: 256 * 2^(mainZoom - zoom), e.g. 1024 for a zoom-15 block with main
    // zoom 17.
    const double scale = std::ldexp(256.0, mainZoom - block.zoom);
    return {block.x * scale, block.y * scale, (block.x + block.tiles()) * scale, (block.y + block.tiles()) * scale};
}

}  // namespace ts

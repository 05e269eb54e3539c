/*
 * Counts the blocks of a build that the water reaches. The tile strips come from the polygon's
 * single strip in a polygon run, or from every run phase otherwise. Each block position of each
 * strip is turned into its ground in main-zoom pixels and measured against the water polygons
 * within the feather width.
 */
#include "core/scenery/water_blocks.h"

#include "core/scenery/build_strips.h"
#include "core/scenery/water_mask.h"

namespace ts {

namespace {

bool holdsPolygonTiles(const AreaTiles& tiles, const BuildBlock& block) {
    for (int j = 0; j < block.tiles(); ++j) {
        for (int i = 0; i < block.tiles(); ++i) {
            // A block counts as the polygon's as soon as any one of its tiles is in the polygon's
            // tile set.
            if (tiles.contains({block.zoom, block.x + i, block.y + j})) return true;
        }
    }
    return false;
}

}  // namespace

std::int64_t waterBlockCount(const RunInputs& in) {
    if (!in.water || in.water->rings.empty()) return 0;
    const AreaShape water(in.water->rings, in.mainZoom());
    std::vector<TileStrip> strips;
    if (in.polygon) {
        strips.push_back(in.polygon->strip());
    } else {
        for (const RunPhase& phase : runPhases(in.area, in.highQuality, in.border, RingRows::betweenColumns)) {
            strips.insert(strips.end(), phase.strips.begin(), phase.strips.end());
        }
    }
    std::int64_t count = 0;
    for (const TileStrip& strip : strips) {
        for (const BlockPosition& p : blockPositions(strip)) {
            const BuildBlock block{strip.zoom, p.x, p.y};
            // In a polygon run, blocks the polygon's tiles do not touch are skipped.
            if (in.polygon && !holdsPolygonTiles(*in.polygon, block)) continue;
            count += waterReaches(water, in.waterFeather, blockGround(block, in.mainZoom())) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace ts

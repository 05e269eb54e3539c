#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/geo/area_polygon.h"
#include "core/geo/tile.h"
#include "core/geo/tile_steps.h"

namespace ts {

// The main-zoom tiles of a polygon run: every tile of the main strip whose square overlaps the area
// or comes nearer to it than `feather` pixels (of the main zoom), but none of a block whose ground
// lies so far from the area that its blend mask would be black (featherReach). A tile that only
// touches the area does not overlap it.
class AreaTiles {
public:
    AreaTiles(const AreaShape& shape, const TileStrip& mainStrip, int feather);

    bool contains(const Tile& tile) const;
    // Whether the block whose top-left main-zoom tile is (x, y), blockTiles(zoom) tiles a side,
    // holds a tile of the run: the one rule for the blocks a polygon run builds.
    bool holdsBlock(std::int32_t x, std::int32_t y) const;
    std::int64_t count() const { return count_; }
    const TileStrip& strip() const { return strip_; }
    const AreaShape& shape() const { return shape_; }
    int feather() const { return feather_; }

private:
    std::uint8_t& at(std::int32_t col, std::int32_t row);
    void dropBlankBlocks();
    AreaShape shape_;
    TileStrip strip_;
    int feather_ = 0;
    std::vector<std::uint8_t> member_;  // rows of the strip, columns inner
    std::int64_t count_ = 0;
};

// The zoom-15 tile area of whole 8 x 8 blocks that holds the area widened by `feather` pixels of
// `mainZoom` (the shape's zoom).
TileArea polygonTileArea(const AreaShape& shape, int feather);

// The area, the tiles and the mode of a polygon run at the main zoom (16 in high quality mode).
struct PolygonRun {
    TileArea area;  // zoom 15, whole blocks
    std::shared_ptr<const AreaTiles> tiles;
};
PolygonRun polygonrun(const AreaRings& rings, bool highQuality, int feather);

// A polygon run keeps one byte for every tile of its box at the main zoom: 64 MB at most, an area
// of some 4000 km across, far more than any download. A larger area is refused in polygon mode.
bool polygonAreaTooLarge(const AreaRings& rings);

}  // namespace ts

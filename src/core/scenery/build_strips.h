#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/geo/tile_steps.h"

namespace ts {

// A strip of block positions of the build: square blocks of `blocktiles` tiles at `zoom`, one at
// every `blocktiles`-th tile column of `tilecols` and row of `tilerows` from (tilex, tiley). The
// last block of a row or column may reach past the strip (a zoom-14 side strip of one column
// still gets blocks two tiles wide).
struct BuildStrip {
    std::int16_t zoom = 15;
    std::int16_t blocktiles = 8;
    std::int32_t tilex = 0;
    std::int32_t tiley = 0;
    std::int32_t tilecols = 0;
    std::int32_t tilerows = 0;
    bool operator==(const BuildStrip&) const = default;
};

// The top-left tile of one block.
struct BlockPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const BlockPosition&) const = default;
};

// The blocks of a strip row by row from the top, west to east within a row.
std::vector<BlockPosition> blockPositions(const BuildStrip& strip);

// The sides of a border ring; the number is the edge ring's `borderpass`.
enum class Side : std::int16_t { left = 1, right = 2, top = 3, bottom = 4 };

struct BorderStrip {
    Side side = Side::left;
    BuildStrip strip;
    bool operator==(const BorderStrip&) const = default;
};

// The main pass: the tile area in blocks of 8 x 8 zoom-15 tiles, or 16 x 16 zoom-16 tiles in
// high quality mode; both cover W x H block positions.
BuildStrip mainPassStrip(const TileArea& area, bool highQuality);

// The zoom-14 pass: a frame two zoom-14 tiles wide in blocks of 2 x 2 tiles; the left and right
// strips cover the frame's corners, the top and bottom strips run between them.
std::array<BorderStrip, 4> zoom14Strips(const TileArea& area);

// Zoom-13 ring i: a frame one zoom-13 tile wide, i tiles outside the first ring, in blocks of one
// tile; the left and right strips cover the corners.
std::array<BorderStrip, 4> zoom13Strips(const TileArea& area, int ring);

// The block positions of a whole build run: the main pass and, when border > 0, the zoom-14 pass
// and the border + 1 zoom-13 rings.
std::int64_t buildBlockCount(const TileArea& area, bool highQuality, int border);

// The section line of a zoom-13 strip: "REM links", "REM rechts", "REM oben" or "REM unten".
QString sideSection(Side side);

// The side mask of an edge-ring block in row y of its strip: the corners of the left and right
// strips fade towards two sides, every other block towards its strip's side.
QString sideMask(std::int16_t borderpass, const BuildStrip& strip, std::int32_t y);

}  // namespace ts

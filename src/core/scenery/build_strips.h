#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/geo/block_geometry.h"
#include "core/geo/tile_steps.h"

namespace ts {

// The build lays square blocks over the download's tile strips: at every `blockTiles`-th column
// and row of a strip (core/geo/block_geometry.h) a block of that many tiles a side. The last
// block of a row or column may reach past the strip (a zoom-14 side strip of two columns gets one
// block two tiles wide).

// The top-left tile of one block.
struct BlockPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const BlockPosition&) const = default;
};

// The blocks of a strip row by row from the top, west to east within a row.
std::vector<BlockPosition> blockPositions(const TileStrip& strip);

// A strip of a border pass with the side it lies on.
struct BorderStrip {
    Side side = Side::left;
    TileStrip tiles;
    bool operator==(const BorderStrip&) const = default;
};

// The zoom-14 pass: the download's zoom-14 frame; the left and right strips cover the frame's
// corners, the top and bottom strips run between them.
std::array<BorderStrip, 4> zoom14Strips(const TileArea& area);

// Zoom-13 ring i: the download's ring, with rows that stop before the right column.
std::array<BorderStrip, 4> zoom13Strips(const TileArea& area, int ring);

// The block positions of a whole build run: those of every strip of its phases (runPhases with
// the build's rings).
std::int64_t buildBlockCount(const TileArea& area, bool highQuality, int border);

// The section line of a zoom-13 strip: "REM links", "REM rechts", "REM oben" or "REM unten".
QString sideSection(Side side);

// The side mask of an edge-ring block in row y of its strip: the corners of the left and right
// strips fade towards two sides, every other block towards its strip's side.
QString sideMask(Side side, const TileStrip& strip, std::int32_t y);

}  // namespace ts

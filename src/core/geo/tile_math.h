#pragma once

#include <QString>
#include <cstdint>

#include "core/app/job_state.h"
#include "core/geo/tile.h"

namespace ts {

// The 15-digit value of pi that the tile arithmetic uses, and what derives from it.
inline constexpr double pi15 = 3.14159265358979;

// The tile at `zoom` that holds the point (latitude first). Points outside the tiled square give
// columns or rows outside 0..2^zoom - 1; only what no tile number can hold is clamped.
Tile tilefromlatlon(double latitude, double longitude, std::int16_t zoom);

// The tile's north-west corner; its extent runs to the corner of tile (x + 1, y + 1).
LatLon latlonfromtile(const Tile& tile);

// The tile's quadtree key, the coarsest level first: z digits, each the quarter that holds the
// tile when its square is halved. A tile outside the square keeps to the quarter nearest to it.
QString quadkey(const Tile& tile);

// The corner of tile (x, y) into the job state's lon and lat, for the scenery build, which still
// takes a block's corner from there.
void latlonfromtile(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom);

}  // namespace ts

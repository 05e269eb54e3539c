#pragma once

#include <cstdint>

#include "core/app/job_state.h"

namespace ts {

// The 15-digit value of pi that the tile arithmetic uses, and what derives from it.
inline constexpr double pi15 = 3.14159265358979;

// Column and row of the tile holding the point, into calcx and calcy (latitude first).
void tilefromlatlon(JobState& state, double latitude, double longitude, std::int16_t zoom);

// North-west corner of tile (x, y) into lon and lat.
void latlonfromtile(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom);

// Quadtree key of tile (x, y) into quadkey; built only when the service is Virtual Earth.
void quadkey(JobState& state, std::int32_t x, std::int32_t y, std::int16_t zoom);

// The quadtree key itself, for any service.
QString quadtreeKey(std::int32_t x, std::int32_t y, std::int16_t zoom);

}  // namespace ts

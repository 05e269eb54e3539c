#pragma once

#include "core/geo/tile_steps.h"

namespace ts {

// The scenery's extent in degrees, as the corner fields or a KML file's box give it.
struct Corners {
    double west = 0, north = 0, east = 0, south = 0;
    bool operator==(const Corners&) const = default;
};

// The tile area of the corners at zoom 15: it starts at the block of 8 x 8 tiles that holds the
// top-left corner's tile and spans the rounded number of blocks (halves to even) to the
// bottom-right corner's tile.
TileArea tilearea(const Corners& corners);

}  // namespace ts

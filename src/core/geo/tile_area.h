#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"

namespace ts {

// The scenery's extent as the corner fields give it, in degrees.
struct Corners {
    double west = 0, north = 0, east = 0, south = 0;
};

// The four corner fields Text1..Text4; nothing when one of them holds no number.
std::optional<Corners> readcorners(const Host& host);

// The tile area of the corners at zoom 15: it starts at the block of 8 x 8 tiles that holds the
// top-left corner's tile and spans the rounded number of blocks (halves to even) to the
// bottom-right corner's tile.
TileArea tilearea(const Corners& corners);

// What a download or build run works on, taken from the window once at its start: the tile area,
// the mode and the border width. The run keeps its own copy, so the window's fields may be edited
// and the tiles recounted while it yields without ever reaching it; the recount changes only what
// the window shows.
struct RunInputs {
    TileArea area;
    bool highQuality = false;
    std::int16_t border = 0;
    // A polygon run (see polygonRun): its main-zoom tiles; the area is then their blocks and the
    // border 0. Empty in box mode.
    std::shared_ptr<const AreaTiles> polygon;
};

// The inputs as the window holds them now; nothing when a corner field holds no number.
std::optional<RunInputs> runinputs(const JobState& state, const Host& host);

// The tile count: tilesleft := the steps a download run will make for the current fields, check
// boxes and border, and the tile area into xmin..ymax; zoom is left at 15. tilesleft is 0 while a
// corner field is empty or unreadable (the area then stays as it was).
void counttiles(JobState& state, const Host& host);

// The steps of that run without the count field's limit: a wide border can make more than the
// count (a 32-bit number) holds. 0 without an area.
std::int64_t fulltilecount(const JobState& state, const Host& host);

// The area of the corner fields into zoom (15) and xmin..ymax, for the scenery build, which takes
// its area from there. Returns false, changing nothing but zoom, when a corner field holds no number.
bool tilearea(JobState& state, const Host& host);

// Counts the tiles anew and shows the count in Text7; the resume point stays.
void recount(JobState& state, Host& host);

}  // namespace ts

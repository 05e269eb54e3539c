#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/app/run_inputs.h"
#include "core/cache/tile_cache.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"

namespace ts {

// The tiles of an area as the cache holds them. Every tile is one of the three.
struct OverviewCounts {
    std::int64_t tiles = 0;
    std::int64_t whole = 0;    // in the cache as the service delivered it
    std::int64_t filled = 0;   // in the cache, filled from its parent (the filled-tile record)
    std::int64_t missing = 0;  // not in the cache, or a file that is no picture
    bool operator==(const OverviewCounts&) const = default;
};

struct Overview {
    QImage picture;
    OverviewCounts counts;
};

// How the picture is laid out: the tiles at tilePixels each, smaller when an edge of the picture
// would exceed maxEdge.
struct OverviewLayout {
    int tilePixels = 16;
    int maxEdge = 4096;
};

// The colours that mark the tiles; a test or a reader of the picture looks for them.
inline constexpr QRgb overviewMissing = 0xFFFF0000;  // solid red
inline constexpr QRgb overviewFilled = 0xFFFFFF00;   // yellow: a tint over the tile and its outline
inline constexpr QRgb overviewGrid = 0xFF00A0FF;     // the 8 x 8 blocks of the build
inline constexpr QRgb overviewOutline = 0xFFFF00FF;  // a polygon run's area
inline constexpr QRgb overviewOutside = 0xFF404040;  // a polygon run's tiles that it does not fetch
inline constexpr QRgb overviewWater = 0xFF1E90FF;    // the run's water polygons: outline, and a tint inside

// A picture of the strip's tiles from the cache: each tile decoded small at its place, missing
// tiles solid red, filled tiles tinted yellow with a yellow outline, the build's blocks (8 x 8
// zoom-15 tiles) as a grid, and below the tiles a one-line legend with the counts. The tiles sit
// at the top left; tile (col, row) of the strip covers the pixels from
// floor(i * scale) to floor((i + 1) * scale) - 1 in each direction, see overviewScale.
// With `polygon`, only its tiles are looked for and counted; the others are dark grey, and the
// area's outline is drawn over the tiles.
Overview drawOverview(const TileCache& cache, const TileStrip& strip, OverviewLayout layout = {},
                      const AreaTiles* polygon = nullptr);

// The pixels per tile that drawOverview uses for the strip.
double overviewScale(const TileStrip& strip, OverviewLayout layout = {});

// The overview of a run's main area (only a polygon run's own tiles are looked for), with the
// run's water polygons (in.water) tinted blue and outlined over the tiles, islands left clear.
Overview areaoverview(const TileCache& cache, const RunInputs& in, OverviewLayout layout = {});

// The legend's text, also what the command-line tool prints.
QString overviewLegend(const OverviewCounts& counts);

}  // namespace ts

#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/app/net_limits.h"
#include "core/app/provider.h"
#include "core/app/season_settings.h"
#include "core/app/water_set.h"
#include "core/geo/area_rings.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"

namespace ts {

// What a download or build run works on, read from the window and the job state once at its
// start (the shell's `runinputs`). The run keeps this copy, so the window's fields may be edited
// and the tiles recounted while it yields without ever reaching it; a recount changes only what
// the window shows.
struct RunInputs {
    TileArea area;             // zoom 15, whole blocks
    bool highQuality = false;  // "High quality mode": the main area at zoom 16
    std::int16_t border = 0;   // rings of zoom-13 blocks around the area; 0 in a polygon run
    // A polygon run: its main-zoom tiles (the area is then their blocks) and the drawn area.
    // Empty in box mode.
    std::shared_ptr<const AreaTiles> polygon;
    AreaRings rings;
    QString scenename;
    std::int16_t compression = 0;    // written into every control file
    std::int16_t deltaLatPixel = 0;  // latitude shift of the blocks in pixels
    bool maskMode = false;           // "Mask modus": masked control files
    SeasonSettings seasons;          // the seasons' and the night's pictures of every block
    std::optional<Provider> provider;
    NetLimits net;
    // The water polygons (--water, WATER=) with the shore's width in main-zoom pixels; no water set
    // and every file stays as without water.
    std::shared_ptr<const WaterSet> water;
    int waterFeather = defaultWaterFeather;

    int mainZoom() const { return highQuality ? 16 : 15; }
    // The provider's id, which names the run's tile cache; empty for the SERVICE line's service.
    QString providerId() const { return provider ? provider->id : QString(); }
};

}  // namespace ts

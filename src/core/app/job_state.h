#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "core/app/net_limits.h"
#include "core/app/provider.h"
#include "core/app/season_settings.h"
#include "core/app/water_set.h"
#include "core/geo/area_rings.h"

namespace ts {

// What the window shows and what lives from one command to the next. Each front end owns exactly
// one and hands it by reference to every procedure; it is never saved. Values a procedure computes
// for its caller come back as results (a tile, a corner, how a run ended), not through here.
struct JobState {
    // The cancel flag.
    bool running = false;  // a download run may go on; a background click clears it

    // Files and names.
    QString scenename;  // scenery name: the KML file's name without its extension
    QString service;    // tile service identifier from maps.ini
    QString version;    // VERSION of the service line, inserted into tile addresses
    // The imagery provider (PROVIDER= in maps.ini, --provider) in place of the SERVICE line's service.
    std::optional<Provider> provider;
    QString cafile;   // a file of CA certificates for HTTPS (CAFILE= in maps.ini, --cacert); empty: the system's
    QString basedir;  // the program directory

    // Settings and the download's progress.
    std::int16_t compression = 0;    // compression quality written into every control file
    std::int32_t tilesleft = 0;      // tile steps still to go, as the count field shows it
    std::int16_t border = 0;         // border width; never negative
    std::int32_t resumeat = 0;       // a tile step fetches only while resumeat >= tilesleft
    std::int16_t deltalatpixel = 0;  // latitude shift of the blocks in pixels
    std::int16_t connections = 4;    // transfers a download run may keep in flight (maps.ini CONNECTIONS)
    NetLimits net;                   // deadlines, rate and back-off of a download run (maps.ini TIMEOUT, RATE)

    // Polygon areas (maps.ini AREA= and FEATHER=). The polygons of the last KML import in polygon
    // mode are the run's area while the corner fields still hold the texts that import wrote.
    bool polygonmode = false;
    std::int16_t feather = 128;  // the feathered edge's width in pixels of the main zoom
    AreaRings area;
    QStringList areacorners;  // Text1..Text4 as the import wrote them for `area`

    // The seasons' and the night's pictures of every block (maps.ini SEASONS=, NIGHT=, SEASON_MONTHS_*=).
    SeasonSettings seasons;
    // Water (maps.ini WATER= and WATER_FEATHER=, --water, --water-feather): the water files, the
    // shore's width in pixels of the main zoom, and their polygons as last read for a run's ground.
    QStringList waterfiles;
    std::int16_t waterfeather = defaultWaterFeather;
    std::shared_ptr<const WaterSet> water;

    // The server numbers of tile addresses are drawn from here; start-up seeds it.
    std::mt19937 random;
};

// The chosen provider's id; empty for the service of the SERVICE line. It names the run's tile
// cache (Paths::tilesDir).
inline QString providerid(const JobState& state) { return state.provider ? state.provider->id : QString(); }

}  // namespace ts

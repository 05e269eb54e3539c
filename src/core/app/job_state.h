#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>

#include "core/app/tile_source.h"
#include "core/geo/area_rings.h"

namespace ts {

// What the window shows and what lives from one command to the next. Each front end owns exactly
// one and hands it by reference to every procedure; it is never saved. Values a procedure computes
// for its caller come back as results (a tile, a corner, how a run ended), not through here.
struct JobState {
    // The run's live control. A background click sets the cancel request; the download command
    // sets runInProgress while its run works (the provider menu waits for its end).
    bool cancel = false;
    bool runInProgress = false;

    // Files and names.
    QString scenename;  // scenery name: the KML file's name without its extension
    QString service;    // the SERVICE line's service identifier, as maps.ini gives it
    QString version;    // the SERVICE line's VERSION
    // Where the next run's tiles come from: that service, or the imagery provider chosen in its
    // place (PROVIDER= in maps.ini, --provider, the preview's menu), with the run's limits.
    TileSource source;
    QString basedir;  // the program directory

    // Settings and the download's progress.
    std::int16_t compression = 0;    // compression quality written into every control file
    std::int32_t tilesleft = 0;      // tile steps still to go, as the count field shows it
    std::int16_t border = 0;         // border width; never negative
    std::int32_t resumeat = 0;       // a tile step fetches only while resumeat >= tilesleft
    bool resumetyped = false;        // the user typed the resume point: a recount keeps it
    std::int16_t deltalatpixel = 0;  // latitude shift of the blocks in pixels

    // Polygon areas (maps.ini AREA= and FEATHER=). The polygons of the last KML import in polygon
    // mode are the run's area while the corner fields still hold the texts that import wrote.
    bool polygonmode = false;
    std::int16_t feather = 128;  // the feathered edge's width in pixels of the main zoom
    AreaRings area;
    QStringList areacorners;  // Text1..Text4 as the import wrote them for `area`

    // The server numbers of tile addresses are drawn from here; start-up seeds it.
    std::mt19937 random;
};

}  // namespace ts

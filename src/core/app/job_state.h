#pragma once

#include <QString>
#include <cstdint>
#include <random>

namespace ts {

// The one set of variables through which the procedures of a run communicate. Each front end
// owns exactly one and hands it by reference to every procedure; it is never saved.
struct JobState {
    // Geometry and the current tile.
    bool running = false;    // a download run may go on; a background click clears it
    double lon = 0;          // longitude work value, degrees
    double lat = 0;          // latitude work value, degrees
    std::int32_t calcx = 0;  // tile column computed by tilefromlatlon
    std::int32_t calcy = 0;  // tile row computed by tilefromlatlon
    std::int32_t tilex = 0;  // column of the current tile at zoom
    std::int32_t tiley = 0;  // row of the current tile at zoom
    std::int32_t xmin = 0;   // tile area at zoom 15, whole blocks of 8 x 8 tiles
    std::int32_t xmax = 0;
    std::int32_t ymin = 0;
    std::int32_t ymax = 0;
    QString quadkey;        // quadtree key of the current tile (Virtual Earth only)
    std::int16_t zoom = 0;  // current zoom level, 13 to 16

    // Files and names.
    QString tilefile;   // full path of the current tile (or replacement picture, or compiled block)
    QString tilesdir;   // tile cache directory, with the closing separator
    QString scenename;  // scenery name: the KML file's name without its extension
    QString service;    // tile service identifier from maps.ini
    QString version;    // VERSION of the service line, inserted into tile addresses
    QString basedir;    // the program directory

    // Download progress and settings.
    bool tileok = false;             // the last tile step produced a usable tile file
    std::int16_t compression = 0;    // compression quality written into every control file
    std::int32_t tilesleft = 0;      // tile steps still to go
    std::int16_t border = 0;         // border width; never negative
    std::int32_t resumeat = 0;       // a tile step fetches only while resumeat >= tilesleft
    std::int16_t retries = 0;        // attempts left for a tile whose file proves unusable
    std::int16_t deltalatpixel = 0;  // latitude shift of the blocks in pixels
    bool captchawait = false;        // the verification window waits for the user

    // The server numbers of tile addresses are drawn from here; start-up seeds it.
    std::mt19937 random;
};

}  // namespace ts

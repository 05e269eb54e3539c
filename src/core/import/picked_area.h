#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "core/geo/area_rings.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"

namespace ts {

// An area drawn on the map, as one ring in degrees, or why it cannot be used. The points come as
// drawn, with longitudes beyond 180 (or -180) where the drawing went on over a neighbouring copy
// of the world; the ring is moved back onto the first copy. A ring of no area, one that crosses
// or touches itself, or one that crosses the antimeridian is refused.
struct PickedArea {
    AreaRings rings;                 // one outer ring, without the closing repetition
    std::optional<QString> refusal;  // said in the map window's status line; nothing is written
};
PickedArea pickedArea(const std::vector<GeoPoint>& drawn);

// The refusals' texts.
inline const QString emptyAreaText =
    QStringLiteral("Refused: the area is empty; Shift+drag a rectangle or click at least three corners.");
inline const QString antimeridianText =
    QStringLiteral("Refused: the area crosses the antimeridian (longitude 180); draw one area on each side.");

// The settings of the window that decide what an area downloads and builds.
struct AreaMode {
    bool polygon = false;  // polygon mode (AREA=polygon)
    bool highQuality = false;
    int border = 0;
    int feather = 128;
};

// What a picked area would download and build once imported as a KML file: the tile count the
// window's count field then shows and the zoom-15 blocks of 8 x 8 tiles the build makes. In box
// mode the box of the corners as the corner fields round them; in polygon mode the polygon run's
// tiles within the feather. `tooLarge` says an area too large for polygon mode (nothing counted).
struct PickedTiles {
    TileArea area;             // zoom 15, whole blocks
    std::int64_t count = 0;    // tile steps of the download run
    std::vector<bool> blocks;  // polygon mode: per block of `area`, rows outer; empty: every block
    bool tooLarge = false;
    std::int32_t blockColumns() const { return (area.xmax - area.xmin + 1) / 8; }
    bool builds(std::int32_t column, std::int32_t row) const {
        return blocks.empty() || blocks[static_cast<std::size_t>(row) * blockColumns() + column];
    }
};
PickedTiles pickedTiles(const AreaRings& rings, const AreaMode& mode);

}  // namespace ts

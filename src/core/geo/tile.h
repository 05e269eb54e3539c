#pragma once

#include <array>
#include <compare>
#include <cstdint>

namespace ts {

// Which quarter of its parent a tile is, by the parity of its column and row.
enum class Quarter { topLeft, topRight, bottomLeft, bottomRight };

// One map tile: column x and row y at a zoom level. A plain value: no file, no address.
struct Tile {
    std::int16_t zoom = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;

    auto operator<=>(const Tile&) const = default;  // also ==; an order so tiles can be kept in sets

    // The tile one zoom level up that holds this one (column and row halved, rounding down also
    // for the negative numbers outside the tiled square).
    Tile parent() const;
    // This tile's quarter of its parent: odd columns are on the right, odd rows at the bottom.
    Quarter quarter() const;
    // The four tiles one zoom level down, in the order top left, top right, bottom left, bottom right.
    std::array<Tile, 4> children() const;
};

// A point in degrees.
struct LatLon {
    double lat = 0;
    double lon = 0;
    bool operator==(const LatLon&) const = default;
};

}  // namespace ts

/*
 * Relates a tile to its parent and children by halving or doubling its column and row.
 */
#include "core/geo/tile.h"

namespace ts {

namespace {

// Floor division by two, whatever the sign.
std::int32_t half(std::int32_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

// half floors: x = -3 gives -((1 + 3) / 2) = -2, the floor of -1.5.
Tile Tile::parent() const { return {static_cast<std::int16_t>(zoom - 1), half(x), half(y)}; }

Quarter Tile::quarter() const {
    // & 1 reads parity for negatives too: -3 is odd, the right quarter of its parent.
    const bool right = (x & 1) != 0;
    const bool bottom = (y & 1) != 0;
    if (bottom) return right ? Quarter::bottomRight : Quarter::bottomLeft;
    return right ? Quarter::topRight : Quarter::topLeft;
}

std::array<Tile, 4> Tile::children() const {
    const auto z = static_cast<std::int16_t>(zoom + 1);
    return {Tile{z, 2 * x, 2 * y}, Tile{z, 2 * x + 1, 2 * y}, Tile{z, 2 * x, 2 * y + 1}, Tile{z, 2 * x + 1, 2 * y + 1}};
}

}  // namespace ts

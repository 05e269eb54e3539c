/*
 * Turns a tile into its request address, drawing a fresh server number on each call, and masks
 * addresses for showing.
 */
#include "core/tiles/tile_address.h"

#include "core/tiles/provider_address.h"

namespace ts {

QString runaddress(const TileSource& source, std::mt19937& random, const Tile& tile) {
    // Both bounds are inclusive, so four servers draw 0 to 3.
    std::uniform_int_distribution<int> server(0, source.servers - 1);
    return provideraddress(source.row, tile, server(random), source.version);
}

QString shownaddress(const TileSource& source, const QString& address) { return maskedAddress(source.row, address); }

}  // namespace ts

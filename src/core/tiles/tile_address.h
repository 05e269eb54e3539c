#pragma once

#include <QString>
#include <random>

#include "core/app/tile_source.h"
#include "core/geo/tile.h"

namespace ts {

// The address of the tile from the source's row, with a server number drawn from its range (a
// host of a provider's {switch:…} list, a service's server) for each request.
QString runaddress(const TileSource& source, std::mt19937& random, const Tile& tile);

// The address as a message, a log or a window may show it: the provider's key as ***.
QString shownaddress(const TileSource& source, const QString& address);

}  // namespace ts

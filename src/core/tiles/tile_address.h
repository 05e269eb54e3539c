#pragma once

#include <QString>
#include <random>

#include "core/geo/tile.h"

namespace ts {

// The web address of the tile for the configured service and version, with server number n:
// Virtual Earth names the tile by its quadtree key, Herold by its north-west corner. Empty when
// the service is none of the four, letter for letter.
QString tileaddress(const QString& service, const QString& version, const Tile& tile, int n);

// A server number drawn uniformly from the service's range.
int drawserver(const QString& service, std::mt19937& random);

}  // namespace ts

#pragma once

#include <QString>
#include <random>

#include "core/app/job_state.h"
#include "core/geo/tile.h"

namespace ts {

// The web address of the tile for the configured service and version, with server number n:
// Virtual Earth names the tile by its quadtree key, Herold by its north-west corner. Empty when
// the service is none of the four, letter for letter.
QString tileaddress(const QString& service, const QString& version, const Tile& tile, int n);

// A server number drawn uniformly from the service's range.
int drawserver(const QString& service, std::mt19937& random);

// The address of the tile for the run: from the chosen provider's template (a host of its
// {switch:…} list drawn for each request), else from the SERVICE line's service with a server
// number drawn from its range.
QString runaddress(JobState& state, const Tile& tile);

// The address as a message, a log or a window may show it: the provider's key as ***.
QString shownaddress(const JobState& state, const QString& address);

}  // namespace ts

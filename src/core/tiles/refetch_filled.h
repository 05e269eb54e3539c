#pragma once

#include <QString>
#include <vector>

#include "core/app/run_inputs.h"
#include "core/cache/tile_cache.h"
#include "core/geo/area_tiles.h"
#include "core/geo/tile_steps.h"

namespace ts {

// Removes the recorded filled tiles of a strip from the cache and from the record, so that the
// next download run fetches them again: those the service now delivers come whole, the others
// are filled again and recorded again. With `only`, a polygon run's tiles, the others stay.
// Returns the tiles removed. A file that cannot be removed stays, and so does its line; `problem`
// then names the first such file with the system's reason (or why the record could not be
// rewritten, when nothing is removed).
std::vector<Tile> clearFilled(const TileCache& cache, const TileStrip& strip, const AreaTiles* only = nullptr,
                              QString* problem = nullptr);

// The same for the main area of a run.
std::vector<Tile> refetchfilled(const TileCache& cache, const RunInputs& in, QString* problem = nullptr);

// What became of the tiles removed for a re-fetch once a run has passed them.
struct RefetchOutcome {
    int whole = 0;        // in the cache and not recorded: the service delivered them
    int filledAgain = 0;  // recorded again: the fallback filled them once more
    int missing = 0;      // not in the cache
};
RefetchOutcome refetchOutcome(const TileCache& cache, const std::vector<Tile>& removed);

// One line for the user: how many filled tiles were fetched again and how they came back.
QString refetchSummary(const RefetchOutcome& outcome);

}  // namespace ts

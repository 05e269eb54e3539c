/*
 * Deletes the recorded filled tiles of a strip from disk and then removes from the record only
 * those whose files went. Later, refetchOutcome sorts the removed tiles by how a run brought them
 * back, and refetchSummary puts that in one line.
 */
#include "core/tiles/refetch_filled.h"

#include <QDir>
#include <filesystem>
#include <system_error>

#include "core/app/paths.h"
#include "core/platform/cached_tile.h"
#include "core/platform/native_path.h"

namespace ts {

namespace {

// Bounds are inclusive, and the zoom must match.
bool inStrip(const TileStrip& strip, Tile tile) {
    return tile.zoom == strip.zoom && tile.x >= strip.cols.first && tile.x <= strip.cols.last &&
           tile.y >= strip.rows.first && tile.y <= strip.rows.last;
}

}  // namespace

std::vector<Tile> clearFilled(const TileCache& cache, const TileStrip& strip, const AreaTiles* only, QString* problem) {
    std::set<Tile> removed;
    for (const Tile& tile : cache.filled()) {
        if (!inStrip(strip, tile) || (only && !only->contains(tile))) continue;
        // The record entry goes only with its file, so a tile that cannot be removed stays known.
        const QString path = cache.file(tile);
        std::error_code error;
        // A file that is already gone gives no error and counts as removed.
        std::filesystem::remove(nativePath(path), error);
        if (!error) {
            removed.insert(tile);
        } else if (problem && problem->isEmpty()) {
            *problem =
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), QString::fromStdString(error.message()));
        }
    }
    // If the record cannot be rewritten, nothing is returned, even though the files above are
    // already deleted.
    if (!cache.forgetFilled(removed, problem)) return {};
    return {removed.begin(), removed.end()};
}

std::vector<Tile> refetchfilled(const TileCache& cache, const RunInputs& in, QString* problem) {
    // A polygon run fetches only its own tiles again, so only those are removed.
    if (in.polygon) return clearFilled(cache, in.polygon->strip(), in.polygon.get(), problem);
    return clearFilled(cache, mainAreaStrip(in.area, in.highQuality), nullptr, problem);
}

RefetchOutcome refetchOutcome(const TileCache& cache, const std::vector<Tile>& removed) {
    const std::set<Tile>& recorded = cache.filled();
    RefetchOutcome outcome;
    for (const Tile& tile : removed) {
        // A tile counts as missing first, so a tile that is recorded but has no file counts as
        // missing.
        if (!cache.has(tile)) {
            ++outcome.missing;
        } else if (recorded.count(tile)) {
            ++outcome.filledAgain;
        } else {
            ++outcome.whole;
        }
    }
    return outcome;
}

QString refetchSummary(const RefetchOutcome& outcome) {
    // The total is the sum, e.g. "Filled tiles fetched again: 5 (3 whole, 1 filled again, 1
    // missing)".
    return QStringLiteral("Filled tiles fetched again: %1 (%2 whole, %3 filled again, %4 missing)")
        .arg(outcome.whole + outcome.filledAgain + outcome.missing)
        .arg(outcome.whole)
        .arg(outcome.filledAgain)
        .arg(outcome.missing);
}

}  // namespace ts

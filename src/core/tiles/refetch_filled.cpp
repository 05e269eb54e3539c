#include "core/tiles/refetch_filled.h"

#include <QFile>

#include "core/app/paths.h"
#include "core/platform/cached_tile.h"

namespace ts {

namespace {

QString tilePath(const QString& tilesdir, Tile tile) { return tilesdir + Paths::tileName(tile.zoom, tile.x, tile.y); }

bool inStrip(const TileStrip& strip, Tile tile) {
    return tile.zoom == strip.zoom && tile.x >= strip.cols.first && tile.x <= strip.cols.last &&
           tile.y >= strip.rows.first && tile.y <= strip.rows.last;
}

}  // namespace

std::vector<Tile> clearFilled(const QString& tilesdir, const TileStrip& strip, const AreaTiles* only) {
    std::set<Tile> removed;
    for (const Tile& tile : readFilled(tilesdir)) {
        if (!inStrip(strip, tile) || (only && !only->contains(tile))) continue;
        // The record entry goes only with its file, so a tile that cannot be removed stays known.
        const QString path = tilePath(tilesdir, tile);
        if (!QFile::exists(path) || QFile::remove(path)) removed.insert(tile);
    }
    if (!forgetFilled(tilesdir, removed)) return {};
    return {removed.begin(), removed.end()};
}

std::vector<Tile> refetchfilled(const QString& tilesdir, const RunInputs& in) {
    // A polygon run fetches only its own tiles again, so only those are removed.
    if (in.polygon) return clearFilled(tilesdir, in.polygon->strip(), in.polygon.get());
    return clearFilled(tilesdir, mainAreaStrip(in.area, in.highQuality));
}

RefetchOutcome refetchOutcome(const QString& tilesdir, const std::vector<Tile>& removed) {
    const std::set<Tile> recorded = readFilled(tilesdir);
    RefetchOutcome outcome;
    for (const Tile& tile : removed) {
        if (!tileCached(tilePath(tilesdir, tile))) {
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
    return QStringLiteral("Filled tiles fetched again: %1 (%2 whole, %3 filled again, %4 missing)")
        .arg(outcome.whole + outcome.filledAgain + outcome.missing)
        .arg(outcome.whole)
        .arg(outcome.filledAgain)
        .arg(outcome.missing);
}

}  // namespace ts

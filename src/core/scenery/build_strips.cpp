/*
 * Turns the download's tile strips into the square blocks the build paints. Block positions are
 * stepped through each strip. The first four strips of a frame or ring are paired with frameSides
 * in order. The positions are counted over the same runPhases that buildrun walks, so the progress
 * total matches the blocks built. Each side gets its batch section line and its edge-ring mask
 * name.
 */
#include "core/scenery/build_strips.h"

namespace ts {

namespace {

std::array<BorderStrip, 4> withSides(const std::vector<TileStrip>& strips) {
    std::array<BorderStrip, 4> sided;
    // strips.at throws std::out_of_range when fewer than four strips are given; any strips past
    // the fourth are ignored.
    for (std::size_t i = 0; i < sided.size(); ++i) sided[i] = {frameSides[i], strips.at(i)};
    return sided;
}

}  // namespace

std::vector<BlockPosition> blockPositions(const TileStrip& s) {
    std::vector<BlockPosition> blocks;
    const int step = blockTiles(s.zoom);
    // Positions start at the first row and column and step by blockTiles, stopping only once past
    // the last. So the last block may overhang: columns 10..11 with a step of 4 give the single x
    // = 10. A strip whose first row or column lies past its last gives no blocks.
    for (std::int64_t y = s.rows.first; y <= s.rows.last; y += step) {
        for (std::int64_t x = s.cols.first; x <= s.cols.last; x += step) {
            blocks.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
        }
    }
    return blocks;
}

std::array<BorderStrip, 4> zoom14Strips(const TileArea& area) { return withSides(zoom14Frame(area)); }

std::array<BorderStrip, 4> zoom13Strips(const TileArea& area, int ring) {
    return withSides(zoom13Ring(area, ring, RingRows::betweenColumns));
}

std::int64_t buildBlockCount(const TileArea& area, bool highQuality, int border) {
    std::int64_t count = 0;
    // The rings argument must stay the same as in buildrun's runPhases call, or blocksTotal drifts
    // from the blocks actually numbered.
    for (const RunPhase& phase : runPhases(area, highQuality, border, RingRows::betweenColumns)) {
        for (const TileStrip& strip : phase.strips) count += static_cast<std::int64_t>(blockPositions(strip).size());
    }
    return count;
}

QString sideSection(Side side) {
    switch (side) {
        case Side::left:
            return QStringLiteral("REM links");
        case Side::right:
            return QStringLiteral("REM rechts");
        case Side::top:
            return QStringLiteral("REM oben");
        case Side::bottom:
            return QStringLiteral("REM unten");
    }
    return QString();
}

QString sideMask(Side side, const TileStrip& strip, std::int32_t y) {
    // The first-row test wins over the last-row test, so a strip of one row gets its side's
    // first-row mask.
    const bool first = y == strip.rows.first;
    const bool last = y == strip.rows.last;
    switch (side) {
        case Side::left:
            return first ? QStringLiteral("LO.tif") : last ? QStringLiteral("LU.tif") : QStringLiteral("L.tif");
        case Side::right:
            return first ? QStringLiteral("RO.tif") : last ? QStringLiteral("RU.tif") : QStringLiteral("R.tif");
        case Side::top:
            return QStringLiteral("O.tif");
        case Side::bottom:
            return QStringLiteral("U.tif");
    }
    return QString();
}

}  // namespace ts

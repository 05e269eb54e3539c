/*
 * Lays out a run's tiles as rectangular strips: the main area at zoom 15 or 16, a zoom-14 frame
 * two tiles wide around it, and one-tile-wide zoom-13 rings beyond that. runPhases orders the
 * strips into phases and downloadStrips flattens those phases. StripTiles finds a tile by its flat
 * index through the strips' running totals, so strip-based indexing needs no list of every tile.
 */
#include "core/geo/tile_steps.h"

#include <algorithm>

namespace ts {

namespace {

// The area's bounds are snapped to whole blocks, so every quotient here is whole.
std::int32_t div(std::int32_t value, std::int32_t divisor) { return value / divisor; }

}  // namespace

TileStrip mainAreaStrip(const TileArea& a, bool highQuality) {
    if (highQuality) {
        // A zoom-15 tile holds 2 x 2 zoom-16 tiles, so zoom-15 rows 8..15 become zoom-16 rows
        // 16..31.
        return {StepPhase::mainArea, 0, 16, {2 * a.ymin, 2 * a.ymax + 1}, {2 * a.xmin, 2 * a.xmax + 1}};
    }
    return {StepPhase::mainArea, 0, 15, {a.ymin, a.ymax}, {a.xmin, a.xmax}};
}

std::vector<TileStrip> zoom14Frame(const TileArea& a) {
    // With xmin 8 and xmax 15, the area is zoom-14 columns 4..7. The side strips take columns 2..3
    // and 8..9 over rows 2..9, corners included, so the top and bottom strips keep to columns 4..7
    // and no tile repeats.
    const TileRange sideRows{div(a.ymin - 4, 2), div(a.ymax + 3, 2)};
    const TileRange innerCols{div(a.xmin, 2), div(a.xmax - 1, 2)};
    const auto strip = [](TileRange rows, TileRange cols) {
        return TileStrip{StepPhase::zoom14Frame, 0, 14, rows, cols};
    };
    return {
        strip(sideRows, {div(a.xmin - 4, 2), div(a.xmin - 2, 2)}),
        strip(sideRows, {div(a.xmax + 1, 2), div(a.xmax + 3, 2)}),
        strip({div(a.ymin - 4, 2), div(a.ymin - 2, 2)}, innerCols),
        strip({div(a.ymax + 1, 2), div(a.ymax + 3, 2)}, innerCols),
    };
}

std::vector<TileStrip> zoom13Ring(const TileArea& a, int ring, RingRows rows) {
    const std::int32_t c = 4 * ring;
    // In that example ring 0 has left 0 and right 5, one zoom-13 column outside the frame's
    // columns 1..4. Each further ring moves out one column, because c grows by 4 zoom-15 tiles,
    // which is one zoom-13 tile.
    const std::int32_t left = div(a.xmin - c - 8, 4);
    const std::int32_t right = div(a.xmax + c + 5, 4);
    const std::int32_t top = div(a.ymin - c - 8, 4);
    const std::int32_t bottom = div(a.ymax + c + 5, 4);
    const TileRange sideRows{top, bottom};
    // The rows start just right of the left column; in that example they run 1..5 in the
    // download's form and 1..4 in the build's.
    const TileRange rowCols{div(a.xmin - c - 4, 4), rows == RingRows::reachRightColumn ? right : right - 1};
    const auto strip = [ring](TileRange rows, TileRange cols) {
        return TileStrip{StepPhase::zoom13Ring, ring, 13, rows, cols};
    };
    return {
        strip(sideRows, {left, left}),
        strip(sideRows, {right, right}),
        strip({top, top}, rowCols),
        strip({bottom, bottom}, rowCols),
    };
}

std::vector<RunPhase> runPhases(const TileArea& area, bool highQuality, int border, RingRows rows) {
    const TileStrip main = mainAreaStrip(area, highQuality);
    std::vector<RunPhase> phases{{StepPhase::mainArea, main.zoom, {main}}};
    // A border of 0 or less gives the main area alone; a border of n gives rings 0..n, all in one
    // phase.
    if (border > 0) {
        phases.push_back({StepPhase::zoom14Frame, 14, zoom14Frame(area)});
        RunPhase rings{StepPhase::zoom13Ring, 13, {}};
        for (int ring = 0; ring <= border; ++ring) {
            for (const TileStrip& s : zoom13Ring(area, ring, rows)) rings.strips.push_back(s);
        }
        phases.push_back(std::move(rings));
    }
    return phases;
}

std::vector<TileStrip> downloadStrips(const TileArea& area, bool highQuality, int border) {
    std::vector<TileStrip> strips;
    for (const RunPhase& phase : runPhases(area, highQuality, border)) {
        strips.insert(strips.end(), phase.strips.begin(), phase.strips.end());
    }
    return strips;
}

std::int64_t countSteps(const std::vector<TileStrip>& strips) {
    std::int64_t steps = 0;
    for (const TileStrip& s : strips) steps += s.size();
    return steps;
}

StripTiles::StripTiles(std::vector<TileStrip> strips) : strips_(std::move(strips)) {
    starts_.reserve(strips_.size());
    for (const TileStrip& s : strips_) {
        // Strips of 4, 0 and 6 tiles give starts 0, 4, 4 and a size of 10.
        starts_.push_back(size_);
        size_ += s.size();
    }
}

StripTiles::StripTiles(std::vector<Tile> listed) : listing_(true), listed_(std::move(listed)) {}

// The index must be below size(); neither form checks it.
Tile StripTiles::operator[](std::size_t index) const {
    if (listing_) return listed_[index];
    const auto i = static_cast<std::int64_t>(index);
    // The last strip that starts at or before the index; empty strips share their start with the
    // next one and are passed over.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), i);
    // With starts 0, 4, 4, index 4 finds no start above it, so it falls in the third strip, past
    // the empty second one.
    const TileStrip& s = strips_[static_cast<std::size_t>(after - starts_.begin() - 1)];
    const std::int64_t within = i - starts_[static_cast<std::size_t>(after - starts_.begin() - 1)];
    // Rows are outer: in a strip of columns 10..12, offset 4 is the second column of the second
    // row.
    const std::int32_t cols = s.cols.size();
    return {s.zoom, static_cast<std::int32_t>(s.cols.first + within % cols),
            static_cast<std::int32_t>(s.rows.first + within / cols)};
}

}  // namespace ts

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/geo/tile.h"

namespace ts {

// A range of tile numbers, both ends included; empty when last < first.
struct TileRange {
    std::int32_t first = 0;
    std::int32_t last = -1;
    std::int32_t size() const { return last < first ? 0 : last - first + 1; }
    bool operator==(const TileRange&) const = default;
};

// The parts of a download run, in the order the run visits them.
enum class StepPhase { mainArea, zoom14Frame, zoom13Ring };

// One strip of tile steps: every tile of `rows` x `cols` at `zoom`, rows outer, columns inner.
struct TileStrip {
    StepPhase phase = StepPhase::mainArea;
    int ring = 0;  // the zoom-13 ring the strip belongs to
    std::int16_t zoom = 15;
    TileRange rows;
    TileRange cols;
    std::int64_t size() const { return std::int64_t{rows.size()} * cols.size(); }
    bool operator==(const TileStrip&) const = default;
};

// A tile area at zoom 15, whole blocks of 8 x 8 tiles, both ends included.
struct TileArea {
    std::int32_t xmin = 0, xmax = -1, ymin = 0, ymax = -1;
    bool operator==(const TileArea&) const = default;
};

// The main area: zoom 15, or its zoom-16 tiles in high quality mode.
TileStrip mainAreaStrip(const TileArea& area, bool highQuality);
// The zoom-14 frame, two tiles wide: strips left, right, top, bottom.
std::vector<TileStrip> zoom14Frame(const TileArea& area);

// The strips of the zoom-14 frame and of a zoom-13 ring come in this order; the number is the
// edge ring's `borderpass` while the build works on that side.
enum class Side : std::int16_t { left = 1, right = 2, top = 3, bottom = 4 };
inline constexpr Side frameSides[4] = {Side::left, Side::right, Side::top, Side::bottom};

// The one place where the download's strips and the build's differ: the download's top and bottom
// rows of a zoom-13 ring reach into the right column, so it visits the two right-hand corners
// twice; the build's rows stop before that column, so each corner block is built once.
enum class RingRows { reachRightColumn, betweenColumns };

// Zoom-13 ring i: strips left column, right column, top row, bottom row (the download's form by
// default, see RingRows).
std::vector<TileStrip> zoom13Ring(const TileArea& area, int ring, RingRows rows = RingRows::reachRightColumn);

// One phase of a run: the main area, the zoom-14 frame, or the zoom-13 rings (each ring's four
// strips after the ring before). A download run walks a phase as one, and says when it is done;
// the build starts a section and a canvas per phase.
struct RunPhase {
    StepPhase phase = StepPhase::mainArea;
    std::int16_t zoom = 15;
    std::vector<TileStrip> strips;
};

// The one list of a run's phases in visiting order: the main area, then, when border > 0, the
// zoom-14 frame and the border + 1 zoom-13 rings. The count, the download and the build all
// loop over it; `rows` is where the download's and the build's rings differ.
std::vector<RunPhase> runPhases(const TileArea& area, bool highQuality, int border,
                                RingRows rows = RingRows::reachRightColumn);

// Every strip of a download run in visiting order: the strips of runPhases one after the other.
std::vector<TileStrip> downloadStrips(const TileArea& area, bool highQuality, int border);

// The number of tile steps of those strips.
std::int64_t countSteps(const std::vector<TileStrip>& strips);

// The tiles of strips in visiting order, each found by its index: a wide border has more tiles
// than memory would hold as a list, while its strips are few.
class StripTiles {
public:
    StripTiles() = default;
    explicit StripTiles(std::vector<TileStrip> strips);
    // Tiles listed one by one, in their order: the few tiles a polygon run keeps of its strips.
    explicit StripTiles(std::vector<Tile> listed);

    std::size_t size() const { return listing_ ? listed_.size() : static_cast<std::size_t>(size_); }
    Tile operator[](std::size_t index) const;

private:
    bool listing_ = false;
    std::vector<Tile> listed_;
    std::vector<TileStrip> strips_;
    std::vector<std::int64_t> starts_;  // the index of each strip's first tile
    std::int64_t size_ = 0;
};

}  // namespace ts

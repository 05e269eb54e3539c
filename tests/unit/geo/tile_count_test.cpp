#include <gtest/gtest.h>

#include <QLocale>

#include "core/geo/tile_area.h"
#include "core/geo/tile_steps.h"
#include "qt_print.h"
#include "scoped_locale.h"

namespace ts {

namespace {

// An area's bounds, xmin, xmax, ymin, ymax, to compare as one value.
std::vector<std::int32_t> bounds(const TileArea& a) { return {a.xmin, a.xmax, a.ymin, a.ymax}; }

TEST(TileArea, SnapsToWholeBlocksAndRoundsTheBlockCount) {
    EXPECT_EQ(bounds(tilearea(Corners{11.5, 48.2, 11.6, 48.1})), bounds({17424, 17447, 11360, 11383}));
}

TEST(TileArea, BlocksAcrossFollowTheRoundedQuotient) {
    // With xmin = 800 (tile 800 holds longitude -171.2109375), the bottom-right corner's column
    // decides the number of blocks: 803 -> 1, 804 -> 1 (half to even), 807 -> 2, 812 -> 3,
    // 820 -> 3, 828 -> 5.
    const test::ScopedLocale locale(QLocale::c());
    const struct {
        int column;
        int xmax;
    } cases[] = {{803, 807}, {804, 807}, {807, 815}, {811, 815}, {812, 823}, {820, 823}, {828, 839}};
    for (const auto& c : cases) {
        const double west = 800 * 360.0 / 32768 - 180 + 0.001;
        const double east = c.column * 360.0 / 32768 - 180 + 0.001;
        const TileArea area = tilearea(Corners{west, 10, east, 9.99});
        EXPECT_EQ(area.xmin, 800);
        EXPECT_EQ(area.xmax, c.xmax) << "column " << c.column;
    }
}

TEST(TileArea, TruncatesNegativeColumnsTowardsZero) {
    // Column -3 at zoom 15: west of -180 degrees.
    EXPECT_EQ(tilearea(Corners{-180.03, 48.2, -179.9, 48.1}).xmin, 0);
}

// The closed form of the count for an area of W x H blocks.
std::int64_t closedForm(int w, int h, bool highQuality, int border) {
    std::int64_t count = (highQuality ? 256 : 64) * std::int64_t{w} * h;
    if (border > 0) count += 16 * (w + h + 1) + (border + 1) * (4 * (w + h) + 14 + 4 * border);
    return count;
}

TEST(DownloadStrips, VisitingAndTheClosedFormAgree) {
    for (int w = 1; w <= 5; ++w) {
        for (int h = 1; h <= 4; ++h) {
            for (bool hq : {false, true}) {
                for (int border = 0; border <= 4; ++border) {
                    const TileArea area{8 * 100, 8 * 100 + 8 * w - 1, 8 * 40, 8 * 40 + 8 * h - 1};
                    EXPECT_EQ(countSteps(downloadStrips(area, hq, border)), closedForm(w, h, hq, border))
                        << w << "x" << h << " hq " << hq << " border " << border;
                }
            }
        }
    }
}

TEST(DownloadStrips, OneBlockHasTheKnownStrips) {
    const TileArea area{17424, 17431, 11360, 11367};
    const auto frame = zoom14Frame(area);
    ASSERT_EQ(frame.size(), 4u);
    // left, right, top, bottom of the zoom-14 frame: columns 8710..8711 and 8716..8717 beside
    // the area's 8712..8715, rows 5678..5685.
    EXPECT_EQ(frame[0], (TileStrip{StepPhase::zoom14Frame, 0, 14, {5678, 5685}, {8710, 8711}}));
    EXPECT_EQ(frame[1], (TileStrip{StepPhase::zoom14Frame, 0, 14, {5678, 5685}, {8716, 8717}}));
    EXPECT_EQ(frame[2], (TileStrip{StepPhase::zoom14Frame, 0, 14, {5678, 5679}, {8712, 8715}}));
    EXPECT_EQ(frame[3], (TileStrip{StepPhase::zoom14Frame, 0, 14, {5684, 5685}, {8712, 8715}}));
    EXPECT_EQ(countSteps(frame), 48);

    // Ring 0 lies just outside the frame: columns 4354 and 4359, rows 2838..2843; the top and
    // bottom rows reach the right column, so ring 0 makes 22 visits of 20 tiles.
    const auto ring0 = zoom13Ring(area, 0);
    EXPECT_EQ(ring0[0], (TileStrip{StepPhase::zoom13Ring, 0, 13, {2838, 2843}, {4354, 4354}}));
    EXPECT_EQ(ring0[1], (TileStrip{StepPhase::zoom13Ring, 0, 13, {2838, 2843}, {4359, 4359}}));
    EXPECT_EQ(ring0[2], (TileStrip{StepPhase::zoom13Ring, 0, 13, {2838, 2838}, {4355, 4359}}));
    EXPECT_EQ(ring0[3], (TileStrip{StepPhase::zoom13Ring, 0, 13, {2843, 2843}, {4355, 4359}}));
    EXPECT_EQ(countSteps(ring0), 22);
    EXPECT_EQ(countSteps(zoom13Ring(area, 1)), 30);

    EXPECT_EQ(mainAreaStrip(area, true), (TileStrip{StepPhase::mainArea, 0, 16, {22720, 22735}, {34848, 34863}}));
}

TEST(StripTiles, FindsEachTileOfTheStripsInVisitingOrder) {
    const TileArea area{17424, 17439, 11360, 11367};
    const auto strips = downloadStrips(area, false, 2);
    std::vector<Tile> listed;
    for (const TileStrip& s : strips) {
        for (std::int32_t row = s.rows.first; row <= s.rows.last; ++row) {
            for (std::int32_t col = s.cols.first; col <= s.cols.last; ++col) listed.push_back({s.zoom, col, row});
        }
    }
    // An empty strip in the middle is passed over.
    std::vector<TileStrip> withEmpty = strips;
    withEmpty.insert(withEmpty.begin() + 1, TileStrip{StepPhase::zoom14Frame, 0, 14, {5, 4}, {1, 3}});
    for (const auto& tiles : {StripTiles(strips), StripTiles(withEmpty)}) {
        ASSERT_EQ(tiles.size(), listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i) ASSERT_EQ(tiles[i], listed[i]) << i;
    }
}

TEST(StripTiles, AWideBorderIsWalkedWithoutListingItsTiles) {
    // Border 3000: some 36 million tiles (430 MB as a list), of which only the strips are held.
    const TileArea area{17424, 17431, 11360, 11367};
    const auto strips = downloadStrips(area, false, 3000);
    const StripTiles tiles(strips);
    EXPECT_EQ(tiles.size(), static_cast<std::size_t>(countSteps(strips)));
    // The last tile: the bottom row of the outermost ring, at its right end.
    EXPECT_EQ(tiles[tiles.size() - 1], (Tile{13, 4359 + 3000, 2843 + 3000}));
}

TEST(DownloadStrips, NoRingsWithoutABorder) {
    const TileArea area{17424, 17431, 11360, 11367};
    EXPECT_EQ(downloadStrips(area, false, 0).size(), 1u);
    const auto strips = downloadStrips(area, false, 1);
    ASSERT_EQ(strips.size(), 1u + 4 + 8);
    EXPECT_EQ(strips[4].phase, StepPhase::zoom14Frame);
    EXPECT_EQ(strips[5].phase, StepPhase::zoom13Ring);
    EXPECT_EQ(strips[12].ring, 1);
}

}  // namespace
}  // namespace ts

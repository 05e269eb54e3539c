#include "core/scenery/build_strips.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace ts {
namespace {

// One block at zoom-15 tile (17872, 11360), and an area of 3 x 2 blocks.
const TileArea oneBlock{17872, 17879, 11360, 11367};
const TileArea threeByTwo{17872, 17895, 11360, 11375};

// The block positions of a border strip.
std::vector<BlockPosition> blocksOf(const BorderStrip& strip) { return blockPositions(strip.tiles); }

TEST(BuildStrips, MainPassCoversTheSameBlocksInBothModes) {
    const auto normal = blockPositions(mainAreaStrip(threeByTwo, false));
    const auto high = blockPositions(mainAreaStrip(threeByTwo, true));
    // Row by row from the north, west to east; zoom-16 tile numbers are doubled.
    const std::vector<BlockPosition> expected{{17872, 11360}, {17880, 11360}, {17888, 11360},
                                              {17872, 11368}, {17880, 11368}, {17888, 11368}};
    EXPECT_EQ(normal, expected);
    ASSERT_EQ(high.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(high[i], (BlockPosition{2 * expected[i].x, 2 * expected[i].y}));
    }
}

TEST(BuildStrips, AreaInTheWrongOrderHasNoBlocks) {
    const TileArea reversed{17872, 17863, 11360, 11351};  // one block back in both directions
    EXPECT_TRUE(blockPositions(mainAreaStrip(reversed, false)).empty());
    EXPECT_TRUE(blockPositions(mainAreaStrip(reversed, true)).empty());
}

TEST(BuildStrips, Zoom14FrameInBlocksOfTwoTiles) {
    // X0 = 8936, X1 = 8947, Y0 = 5680, Y1 = 5687 at zoom 14: the side strips two columns wide
    // from two rows above to two rows below, the top and bottom strips between them.
    const auto strips = zoom14Strips(threeByTwo);
    const std::vector<BlockPosition> left{{8934, 5678}, {8934, 5680}, {8934, 5682},
                                          {8934, 5684}, {8934, 5686}, {8934, 5688}};
    EXPECT_EQ(strips[0].side, Side::left);
    EXPECT_EQ(blocksOf(strips[0]), left);
    EXPECT_EQ(blocksOf(strips[1]).front(), (BlockPosition{8948, 5678}));
    EXPECT_EQ(blocksOf(strips[1]).size(), 6u);
    const std::vector<BlockPosition> top{{8936, 5678}, {8938, 5678}, {8940, 5678},
                                         {8942, 5678}, {8944, 5678}, {8946, 5678}};
    EXPECT_EQ(blocksOf(strips[2]), top);
    EXPECT_EQ(blocksOf(strips[3]).front(), (BlockPosition{8936, 5688}));
    EXPECT_EQ(blocksOf(strips[3]).size(), 6u);
}

TEST(BuildStrips, Zoom13RingsGrowOutwardsAndVisitEachCornerOnce) {
    struct Case {
        int ring;
        std::int32_t left, right, top, bottom;  // the ring's outer tile columns and rows
    };
    // P0 = 4468, P1 = 4473, Q0 = 2840, Q1 = 2843 at zoom 13.
    const Case cases[] = {{0, 4466, 4475, 2838, 2845}, {2, 4464, 4477, 2836, 2847}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ring);
        const auto strips = zoom13Strips(threeByTwo, c.ring);
        const auto left = blocksOf(strips[0]), right = blocksOf(strips[1]);
        const auto top = blocksOf(strips[2]), bottom = blocksOf(strips[3]);
        EXPECT_EQ(left.front(), (BlockPosition{c.left, c.top}));
        EXPECT_EQ(left.back(), (BlockPosition{c.left, c.bottom}));
        EXPECT_EQ(right.front(), (BlockPosition{c.right, c.top}));
        EXPECT_EQ(right.back(), (BlockPosition{c.right, c.bottom}));
        // The rows run between the side columns: each corner is built once, by a side strip.
        EXPECT_EQ(top.front(), (BlockPosition{c.left + 1, c.top}));
        EXPECT_EQ(top.back(), (BlockPosition{c.right - 1, c.top}));
        EXPECT_EQ(bottom.front(), (BlockPosition{c.left + 1, c.bottom}));
        EXPECT_EQ(bottom.back(), (BlockPosition{c.right - 1, c.bottom}));
        // The download's rows of the same ring reach into the right column; nothing else differs.
        const auto download = zoom13Ring(threeByTwo, c.ring);
        EXPECT_EQ(download[2].cols.last, strips[2].tiles.cols.last + 1);
        EXPECT_EQ(download[0], strips[0].tiles);
        EXPECT_EQ(download[1], strips[1].tiles);
        EXPECT_EQ(download[2].rows, strips[2].tiles.rows);
    }
}

TEST(BuildStrips, BlockCountOfWholeRuns) {
    struct Case {
        TileArea area;
        int border;
        std::int64_t blocks;
    };
    // Main W*H; zoom-14 frame 4(W + H + 1); ring i: 4(W + H) + 12 + 8i.
    const Case cases[] = {
        {oneBlock, 0, 1},   {oneBlock, 1, 1 + 12 + 20 + 28},   {oneBlock, 2, 1 + 12 + 20 + 28 + 36},
        {threeByTwo, 0, 6}, {threeByTwo, 1, 6 + 24 + 32 + 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buildBlockCount(c.area, false, c.border), c.blocks) << "border " << c.border;
        EXPECT_EQ(buildBlockCount(c.area, true, c.border), c.blocks) << "high quality, border " << c.border;
    }
}

TEST(BuildStrips, SideMaskByStripAndRow) {
    const TileStrip side{StepPhase::zoom13Ring, 0, 13, {2837, 2842}, {4465, 4465}};
    const TileStrip top{StepPhase::zoom13Ring, 0, 13, {2837, 2837}, {4466, 4469}};
    struct Case {
        Side side;
        const TileStrip& strip;
        std::int32_t y;
        const char* mask;
    };
    const Case cases[] = {
        {Side::left, side, 2837, "LO.tif"},  {Side::left, side, 2838, "L.tif"},   {Side::left, side, 2841, "L.tif"},
        {Side::left, side, 2842, "LU.tif"},  {Side::right, side, 2837, "RO.tif"}, {Side::right, side, 2839, "R.tif"},
        {Side::right, side, 2842, "RU.tif"}, {Side::top, top, 2837, "O.tif"},     {Side::bottom, top, 2837, "U.tif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sideMask(c.side, c.strip, c.y), QString::fromLatin1(c.mask)) << "row " << c.y;
    }
    // A strip of one row is its own first row: the corner mask wins.
    EXPECT_EQ(sideMask(Side::left, TileStrip{StepPhase::zoom13Ring, 0, 13, {5, 5}, {0, 0}}, 5), "LO.tif");
}

}  // namespace
}  // namespace ts

#include "core/scenery/build_strips.h"

#include <gtest/gtest.h>

#include "qt_print.h"

namespace ts {
namespace {

// One block at zoom-15 tile (17872, 11360), and an area of 3 x 2 blocks.
const TileArea oneBlock{17872, 17879, 11360, 11367};
const TileArea threeByTwo{17872, 17895, 11360, 11375};

TEST(BuildStrips, MainPassCoversTheSameBlocksInBothModes) {
    const auto normal = blockPositions(mainPassStrip(threeByTwo, false));
    const auto high = blockPositions(mainPassStrip(threeByTwo, true));
    ASSERT_EQ(normal.size(), 6u);
    ASSERT_EQ(high.size(), 6u);
    // Row by row from the north, west to east; zoom-16 tile numbers are doubled.
    const std::vector<BlockPosition> expected{{17872, 11360}, {17880, 11360}, {17888, 11360},
                                              {17872, 11368}, {17880, 11368}, {17888, 11368}};
    EXPECT_EQ(normal, expected);
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(high[i], (BlockPosition{2 * expected[i].x, 2 * expected[i].y}));
    }
    EXPECT_EQ(mainPassStrip(threeByTwo, true).zoom, 16);
    EXPECT_EQ(mainPassStrip(threeByTwo, false).blocktiles, 8);
}

TEST(BuildStrips, AreaInTheWrongOrderHasNoBlocks) {
    const TileArea reversed{17872, 17863, 11360, 11351};  // one block back in both directions
    EXPECT_TRUE(blockPositions(mainPassStrip(reversed, false)).empty());
    EXPECT_TRUE(blockPositions(mainPassStrip(reversed, true)).empty());
}

TEST(BuildStrips, Zoom14FrameOfThreeByTwoBlocks) {
    const auto strips = zoom14Strips(threeByTwo);
    // X0 = 8936, X1 = 8947, Y0 = 5680, Y1 = 5687 at zoom 14.
    const std::array<BorderStrip, 4> expected{{
        {Side::left, {14, 2, 8934, 5678, 1, 12}},
        {Side::right, {14, 2, 8948, 5678, 1, 12}},
        {Side::top, {14, 2, 8936, 5678, 12, 1}},
        {Side::bottom, {14, 2, 8936, 5688, 12, 1}},
    }};
    EXPECT_EQ(strips, expected);
    // A side strip of one column still gets blocks two tiles wide.
    const auto left = blockPositions(strips[0].strip);
    EXPECT_EQ(left, (std::vector<BlockPosition>{
                        {8934, 5678}, {8934, 5680}, {8934, 5682}, {8934, 5684}, {8934, 5686}, {8934, 5688}}));
    EXPECT_EQ(blockPositions(strips[2].strip).size(), 6u);
}

TEST(BuildStrips, Zoom13RingsGrowOutwards) {
    struct Case {
        int ring;
        std::array<BorderStrip, 4> strips;
    };
    // P0 = 4468, P1 = 4473, Q0 = 2840, Q1 = 2843 at zoom 13.
    const Case cases[] = {
        {0,
         {{{Side::left, {13, 1, 4466, 2838, 1, 8}},
           {Side::right, {13, 1, 4475, 2838, 1, 8}},
           {Side::top, {13, 1, 4467, 2838, 8, 1}},
           {Side::bottom, {13, 1, 4467, 2845, 8, 1}}}}},
        {2,
         {{{Side::left, {13, 1, 4464, 2836, 1, 12}},
           {Side::right, {13, 1, 4477, 2836, 1, 12}},
           {Side::top, {13, 1, 4465, 2836, 12, 1}},
           {Side::bottom, {13, 1, 4465, 2847, 12, 1}}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zoom13Strips(threeByTwo, c.ring), c.strips) << "ring " << c.ring;
        // The top and bottom rows run between the side columns.
        const auto& s = c.strips;
        EXPECT_EQ(s[2].strip.tilex, s[0].strip.tilex + 1);
        EXPECT_EQ(s[2].strip.tilex + s[2].strip.tilecols, s[1].strip.tilex);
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
    const BuildStrip side{13, 1, 4465, 2837, 1, 6};
    const BuildStrip top{13, 1, 4466, 2837, 4, 1};
    struct Case {
        std::int16_t borderpass;
        const BuildStrip& strip;
        std::int32_t y;
        const char* mask;
    };
    const Case cases[] = {
        {1, side, 2837, "LO.tif"}, {1, side, 2838, "L.tif"},  {1, side, 2841, "L.tif"},
        {1, side, 2842, "LU.tif"}, {2, side, 2837, "RO.tif"}, {2, side, 2839, "R.tif"},
        {2, side, 2842, "RU.tif"}, {3, top, 2837, "O.tif"},   {4, top, 2837, "U.tif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sideMask(c.borderpass, c.strip, c.y), QString::fromLatin1(c.mask))
            << "borderpass " << c.borderpass << " row " << c.y;
    }
    // A strip of one row is its own first row: the corner mask wins.
    EXPECT_EQ(sideMask(1, BuildStrip{13, 1, 0, 5, 1, 1}, 5), "LO.tif");
}

TEST(BuildStrips, SectionLines) {
    EXPECT_EQ(sideSection(Side::left), "REM links");
    EXPECT_EQ(sideSection(Side::right), "REM rechts");
    EXPECT_EQ(sideSection(Side::top), "REM oben");
    EXPECT_EQ(sideSection(Side::bottom), "REM unten");
}

}  // namespace
}  // namespace ts

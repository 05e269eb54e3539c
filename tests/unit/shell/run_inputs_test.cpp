/*
 * Tests how the four corner fields (west, north, east and south in Text1 to Text4) become a run's
 * area and a tile count through runinputs, readcorners, tilearea and counttiles. The corners are
 * snapped outward to whole blocks of 8 tile numbers a side. Each block counts 64 tiles, or four
 * times that in high quality, and the border adds further tiles. The corners are read in the
 * current locale's number format, so each test fixes the locale.
 */
#include "core/shell/run_inputs.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "core/app/job_state.h"
#include "core/geo/tile_area.h"
#include "qt_print.h"
#include "recording_host.h"
#include "scoped_locale.h"

namespace ts {

namespace {

// An area's bounds, xmin, xmax, ymin, ymax, to compare as one value.
std::vector<std::int32_t> bounds(const TileArea& a) { return {a.xmin, a.xmax, a.ymin, a.ymax}; }

// Fills the four corner fields with the given texts in the order west, north, east, south.
test::RecordingHost cornersHost(const char* west, const char* north, const char* east, const char* south) {
    test::RecordingHost host;
    host.texts[Field::Text1] = west;
    host.texts[Field::Text2] = north;
    host.texts[Field::Text3] = east;
    host.texts[Field::Text4] = south;
    return host;
}

// The C locale reads "." as the decimal point.
TEST(RunInputs, TheRunsAreaIsTheCornerFieldsSnapped) {
    const test::ScopedLocale locale(QLocale::c());
    JobState state;
    const auto host = cornersHost("11.5", "48.2", "11.6", "48.1");
    const auto inputs = runinputs(state, host);
    ASSERT_TRUE(inputs);
    // 11.5 to 11.6 gives tile columns 17431 to 17440, snapped out to 17424 and 17447: 24 columns,
    // 3 blocks. The rows also span 3 blocks.
    EXPECT_EQ(bounds(inputs->area), bounds({17424, 17447, 11360, 11383}));
}

TEST(ReadCorners, ReadsTheRegionalNumberFormat) {
    std::optional<Corners> corners;
    {
        // In the German locale "," is the decimal point, so the same area comes out. Only the
        // reading happens inside this scope.
        const test::ScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
        corners = readcorners(cornersHost("11,5", "48,2", "11,6", "48,1"));
    }
    ASSERT_TRUE(corners);
    EXPECT_EQ(bounds(tilearea(*corners)), bounds({17424, 17447, 11360, 11383}));
}

// The first area is 3 by 3 blocks: 9 × 64 = 576 tiles, and four times that (2304) in high quality.
// Border 1 adds 196 in both qualities (772 and 2500), so the border's tiles do not grow with
// quality.
TEST(CountTiles, CountsTheWorkedAreas) {
    const test::ScopedLocale locale(QLocale::c());
    const struct {
        const char *west, *north, *east, *south;
        bool highQuality;
        std::int16_t border;
        std::int32_t count;
    } cases[] = {
        {"11.5", "48.2", "11.6", "48.1", false, 0, 576},
        {"11.5", "48.2", "11.6", "48.1", false, 1, 772},
        {"11.5", "48.2", "11.6", "48.1", false, 2, 826},
        {"11.5", "48.2", "11.6", "48.1", true, 0, 2304},
        {"11.5", "48.2", "11.6", "48.1", true, 1, 2500},
        {"11.5", "48.2", "11.6", "48.1", true, 2, 2554},
        // One block: the corners lie in the same block.
        {"11.43", "48.22", "11.44", "48.21", false, 0, 64},
        {"11.43", "48.22", "11.44", "48.21", false, 1, 164},
        {"11.43", "48.22", "11.44", "48.21", false, 2, 202},
        {"11.43", "48.22", "11.44", "48.21", false, 3, 248},
        {"11.43", "48.22", "11.44", "48.21", true, 0, 256},
        {"11.43", "48.22", "11.44", "48.21", true, 1, 356},
        {"11.43", "48.22", "11.44", "48.21", true, 2, 394},
        {"11.43", "48.22", "11.44", "48.21", true, 3, 440},
    };
    for (const auto& c : cases) {
        JobState state;
        state.border = c.border;
        auto host = cornersHost(c.west, c.north, c.east, c.south);
        host.qualityChecked = c.highQuality;
        counttiles(state, host);
        EXPECT_EQ(state.tilesleft, c.count) << c.west << " hq " << c.highQuality << " border " << c.border;
    }
}

TEST(CountTiles, CornersFarOutsideTheSquareCountAsTheFormulaGives) {
    const test::ScopedLocale locale(QLocale::c());
    const struct {
        const char* east;
        std::int32_t count;
    } cases[] = {
        // 3 blocks high; columns 17424 to 262144 or 289450 give 30591 or 34004 blocks across.
        {"2700", 64 * 30591 * 3},
        {"3000", 64 * 34004 * 3},
        // Beyond what the tile numbers hold: the count stops at the largest count there is.
        {"1000000000000", INT32_MAX},
    };
    // Without border or high quality each block counts 64 tiles.
    for (const auto& c : cases) {
        JobState state;
        counttiles(state, cornersHost("11.5", "48.2", c.east, "48.1"));
        EXPECT_EQ(state.tilesleft, c.count) << c.east;
    }
}

TEST(CountTiles, AnEmptyOrUnreadableCornerCountsNothing) {
    const test::ScopedLocale locale(QLocale::c());
    for (const char* bad : {"", "abc"}) {
        JobState state;
        // The count starts at 99 to show that an unreadable corner sets it to 0 rather than
        // leaving it.
        state.tilesleft = 99;
        auto host = cornersHost("11.5", "48.2", bad, "48.1");
        counttiles(state, host);
        EXPECT_EQ(state.tilesleft, 0);
    }
}

TEST(CountTiles, CornersInTheWrongOrderGiveNoMainArea) {
    const test::ScopedLocale locale(QLocale::c());
    JobState state;
    // West lies east of east and north south of south, so the area is empty.
    auto host = cornersHost("11.6", "48.1", "11.5", "48.2");
    counttiles(state, host);
    EXPECT_EQ(state.tilesleft, 0);
}

}  // namespace
}  // namespace ts

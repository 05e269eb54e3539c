/*
 * Tests pickedArea, which turns a ring drawn on the map into area rings or a refusal text, and
 * pickedTiles, which predicts the tile count, the area and, in polygon mode, the blocks that will
 * be built. The central test writes each shape to a file with areaKml and imports it with
 * selectKml under the same mode settings. It then compares the prediction with the state's count,
 * the area from runinputs, and the blocks polygonBlocks yields, all mapped to block column and
 * row.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/app/job_state.h"
#include "core/import/area_kml.h"
#include "core/import/picked_area.h"
#include "core/scenery/area_blocks.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "program_dir.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

// The initializer list becomes a vector, so that empty and short rings can be written inline in
// the case table.
std::vector<GeoPoint> ring(std::initializer_list<GeoPoint> points) { return points; }

TEST(PickedArea, BadRingsAreRefusedWithTheirReason) {
    const struct {
        const char* what;
        std::vector<GeoPoint> drawn;
        QString refusal;
    } cases[] = {
        {"nothing", {}, emptyAreaText},
        {"two corners", ring({{11, 48}, {11.1, 48}}), emptyAreaText},
        {"three corners on one line", ring({{11, 48}, {11.1, 48}, {11.2, 48}}), emptyAreaText},
        {"a bow tie", ring({{11, 48}, {11.1, 48.1}, {11.1, 48}, {11, 48.1}}),
         "Refused: a boundary crosses or touches itself."},
        {"across 180 drawn on", ring({{179, 10}, {181, 10}, {180, 12}}), antimeridianText},
        {"across -180 drawn on", ring({{-179, 10}, {-181, 10}, {-180, 12}}), antimeridianText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PickedArea picked = pickedArea(c.drawn);
        // value_or("taken") makes an accepted ring differ from every refusal text, so a ring
        // wrongly accepted fails the check.
        EXPECT_EQ(picked.refusal.value_or("taken"), c.refusal);
        EXPECT_TRUE(picked.rings.empty());
    }
}

TEST(PickedArea, ARingDrawnOnAnotherCopyOfTheWorldComesBackToTheFirst) {
    // A longitude of 371 is 11 plus 360; the ring ends on its first point.
    const PickedArea picked = pickedArea(ring({{371, 48}, {371.1, 48}, {371.1, 48.1}, {371, 48}}));
    ASSERT_FALSE(picked.refusal) << picked.refusal->toStdString();
    ASSERT_EQ(picked.rings.size(), 1u);
    ASSERT_EQ(picked.rings[0].points.size(), 3u);  // the closing repetition goes
    // EXPECT_NEAR, because moving a longitude back by 360 in floating point need not give 11.1
    // exactly.
    EXPECT_NEAR(picked.rings[0].points[1].lon, 11.1, 1e-9);
}

// What the map predicts for a picked area is what the download counts and the build makes once the
// area is imported as a KML file: the count field's tiles, the area and, in polygon mode, the
// blocks that hold a tile of the run.
TEST(PickedTiles, AreWhatTheImportedFileCountsAndBuilds) {
    const std::vector<GeoPoint> box{{11.40, 48.22}, {11.46, 48.22}, {11.46, 48.18}, {11.40, 48.18}};
    // The hole lies inside box, from 11.42 to 11.44 and from 48.19 to 48.21.
    const std::vector<GeoPoint> hole{{11.42, 48.21}, {11.44, 48.21}, {11.44, 48.19}, {11.42, 48.19}};
    const struct {
        const char* shape;
        AreaRings rings;
    } shapes[] = {
        {"an L",
         {{"L",
           false,
           {{11.40, 48.22}, {11.43, 48.22}, {11.43, 48.20}, {11.48, 48.20}, {11.48, 48.17}, {11.40, 48.17}}}}},
        {"a ring with a hole", {{"ring", false, box}, {"ring", true, hole}}},
        // A thin sliver from north-west to south-east: the blocks off its diagonal hold none of it.
        {"a sliver across block edges", {{"sliver", false, {{11.40, 48.22}, {11.60, 48.10}, {11.58, 48.10}}}}},
        {"a box", {{"box", false, box}}},
    };
    // Four polygon-mode settings that combine quality and feather, and two box-mode settings, one
    // of them with a border of 2.
    const struct {
        bool polygon, highQuality;
        int border, feather;
    } modes[] = {
        {true, false, 0, 0},  {true, false, 0, 128},  {true, true, 0, 0},
        {true, true, 0, 128}, {false, false, 0, 128}, {false, true, 2, 128},
    };
    int skipped = 0, built = 0, total = 0;
    for (const auto& shape : shapes) {
        for (const auto& mode : modes) {
            SCOPED_TRACE(testing::Message() << shape.shape << ", polygon " << mode.polygon << ", high quality "
                                            << mode.highQuality << ", feather " << mode.feather);
            const PickedTiles picked =
                pickedTiles(shape.rings, {mode.polygon, mode.highQuality, mode.border, mode.feather});
            ASSERT_FALSE(picked.tooLarge);

            test::ProgramDir dir;
            dir.write("area.kml", areaKml("area", shape.rings));
            JobState state;
            state.basedir = dir.path();
            state.polygonmode = mode.polygon;
            state.border = static_cast<std::int16_t>(mode.border);
            state.feather = static_cast<std::int16_t>(mode.feather);
            test::RecordingHost host;
            // High quality comes from the host's check box, not from the state.
            host.qualityChecked = mode.highQuality;
            ASSERT_TRUE(selectKml(state, host, dir.file("area.kml")));
            EXPECT_EQ(picked.count, state.tilesleft);
            const std::optional<RunInputs> inputs = runinputs(state, host);
            ASSERT_TRUE(inputs);
            EXPECT_EQ(picked.area, inputs->area);
            // Box mode predicts no blocks, so the block comparison applies to polygon mode only.
            if (!mode.polygon) {
                EXPECT_TRUE(picked.blocks.empty());
                continue;
            }
            ASSERT_TRUE(inputs->polygon);
            // High-quality block positions are at twice the scale, so they are halved before the
            // area's origin is subtracted.
            const std::int32_t scale = mode.highQuality ? 2 : 1;
            std::set<std::pair<std::int32_t, std::int32_t>> buildsBlocks;
            for (const BlockPosition& p : polygonBlocks(*inputs->polygon)) {
                // Positions become block column and row of 8 tiles: with scale 1, a block at x =
                // area.xmin + 16 is column 2, and at high quality x = 2 * (area.xmin + 16) halves
                // to the same column.
                buildsBlocks.insert({(p.x / scale - picked.area.xmin) / 8, (p.y / scale - picked.area.ymin) / 8});
            }
            std::set<std::pair<std::int32_t, std::int32_t>> predicted;
            // The area's height in tiles divided by 8 gives the rows; ymin 0 and ymax 15 give 2
            // rows.
            const std::int32_t rows = (picked.area.ymax - picked.area.ymin + 1) / 8;
            for (std::int32_t r = 0; r < rows; ++r) {
                for (std::int32_t c = 0; c < picked.blockColumns(); ++c) {
                    // Each block of the area is either predicted to be built or counted as
                    // skipped.
                    if (picked.builds(c, r))
                        predicted.insert({c, r});
                    else
                        ++skipped;
                    ++total;
                }
            }
            EXPECT_EQ(predicted, buildsBlocks);
            built += static_cast<int>(buildsBlocks.size());
        }
    }
    // The shapes leave some blocks out and build others.
    EXPECT_GT(skipped, 0);
    EXPECT_GT(built, 0);
    // Since predicted equals buildsBlocks in every case, built equals the number of predicted
    // blocks, and the two sums account for every block.
    EXPECT_EQ(skipped + built, total);
}

TEST(PickedTiles, AContinentIsTooLargeForPolygonModeOnly) {
    // A box 60 degrees wide and 25 degrees tall.
    const AreaRings huge = pickedArea(ring({{-20, 60}, {40, 60}, {40, 35}, {-20, 35}})).rings;
    // The size limit applies to polygon mode only; box mode counts the same area without refusing
    // it.
    EXPECT_TRUE(pickedTiles(huge, {true, false, 0, 128}).tooLarge);
    EXPECT_FALSE(pickedTiles(huge, {false, false, 0, 128}).tooLarge);
}

}  // namespace
}  // namespace ts

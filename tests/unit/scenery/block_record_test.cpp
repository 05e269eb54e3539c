/*
 * Tests the block record: the one-line text form of a block's build settings, its parsing, and the
 * file of such lines. The file is written whole with CR LF and read back with damaged lines
 * dropped. The build tests then run buildCommand twice on a one-block area and decide whether a
 * compiled block is reused or built again, judged by a resample line in the batch file. A compiled
 * block that has no record line is taken as it is.
 */
#include "core/scenery/block_record.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>

#include "build_setup.h"
#include "core/app/paths.h"
#include "core/scenery/build_run.h"
#include "core/shell/commands.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::BuildSetup;

TEST(BlockRecord, LinesReadBackAndDamagedOnesAreLeftOut) {
    // Mode, compression, latitude shift and missing tiles. The missing points are written as x.y
    // joined by commas, so (0,0) and (7,3) become 0.0,7.3.
    const BlockSource source{"masked", 70, -3, {QPoint(0, 0), QPoint(7, 3)}};
    const QString line = blockRecordLine("15_17424_11360", source);
    EXPECT_EQ(line, "15_17424_11360 mode=masked compression=70 shift=-3 missing=0.0,7.3");

    QString block;
    BlockSource read;
    ASSERT_TRUE(readBlockRecordLine(line, block, read));
    EXPECT_EQ(block, "15_17424_11360");
    EXPECT_TRUE(read.sameSettings(source));
    EXPECT_EQ(read.missing, source.missing);

    // A block built from an imagery provider names it; another source is other settings.
    BlockSource fromProvider = source;
    fromProvider.source = "ortho";
    const QString providerLine = blockRecordLine("15_17424_11360", fromProvider);
    // source= is appended only when a source is set, and it counts in sameSettings.
    EXPECT_EQ(providerLine, line + " source=ortho");
    ASSERT_TRUE(readBlockRecordLine(providerLine, block, read));
    EXPECT_TRUE(read.sameSettings(fromProvider));
    EXPECT_FALSE(read.sameSettings(source));

    // Each line lacks something a record needs: the fields, a mode, a source value, a numeric
    // compression, or a point's second coordinate. The last one stops after mode.
    for (const char* damaged :
         {"", "15_1_2",
          "15_1_2 mode= compression=85 shift=0 missing=", "15_1_2 mode=single compression=85 shift=0 missing= source=",
          "15_1_2 mode=single compression=x shift=0 missing=", "15_1_2 mode=single compression=85 shift=0 missing=1",
          "15_1_2 mode=single"}) {
        EXPECT_FALSE(readBlockRecordLine(damaged, block, read)) << damaged;
    }

    // Written whole with CR LF; a damaged line in the file is dropped, the others stay.
    BuildSetup b;
    BlockRecord record;
    record.set("15_1_2", source);
    record.set("14_3_4", BlockSource{"single", 85, 0, {}});
    const QString path = Paths(b.dir.path()).blockRecord();
    record.write(path);
    EXPECT_FALSE(QFile::exists(path + ".part"));
    // The lines come out in block-name order, 14_3_4 before 15_1_2, though they were set the other
    // way round.
    EXPECT_EQ(b.lines("BGLCache.txt"), (QStringList{"14_3_4 mode=single compression=85 shift=0 missing=",
                                                    "15_1_2 mode=masked compression=70 shift=-3 missing=0.0,7.3"}));
    b.putFile("BGLCache.txt", b.dir.read("BGLCache.txt") + "torn line\r\n");
    const BlockRecord again = BlockRecord::read(path);
    ASSERT_NE(again.find("15_1_2"), nullptr);
    EXPECT_EQ(again.find("15_1_2")->missing, source.missing);
    EXPECT_NE(again.find("14_3_4"), nullptr);
    // The torn line is dropped while both valid lines survive the same read.
    EXPECT_EQ(again.find("torn"), nullptr);
}

// A one-block area built once with its tiles missing, then compiled (a stand-in .bgl in the BGL
// cache); what the next build does with the block.
TEST(BlockRecord, ACompiledBlockIsBuiltAgainWhenItsTilesCameOrItsSettingsChanged) {
    struct Case {
        const char* what;
        std::function<void(BuildSetup&)> change;
        bool builtAgain;
    };
    const Case cases[] = {
        {"nothing changed", [](BuildSetup&) {}, false},
        {"a missing tile is now cached", [](BuildSetup& b) { b.putTile(15, 17875, 11362); }, true},
        {"a tile of another block is cached", [](BuildSetup& b) { b.putTile(15, 17880, 11362); }, false},
        {"another compression", [](BuildSetup& b) { b.state.compression = 70; }, true},
        {"mask mode", [](BuildSetup& b) { b.host.maskChecked = true; }, true},
        {"another latitude shift", [](BuildSetup& b) { b.state.deltalatpixel = 2; }, true},
        {"a record written before the block was compiled elsewhere",
         [](BuildSetup& b) { b.putFile("BGLCache.txt", "15_1_1 mode=single compression=85 shift=0 missing=\r\n"); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildSetup b;
        // The block spans tiles 17872 to 17879 and 11360 to 11367, so 64 tiles. Only one is
        // cached, leaving 63 missing. That is why 17875, 11362 fills a hole and 17880 falls in
        // another block.
        b.setArea(17872, 11360, 1, 1);
        b.putTile(15, 17872, 11360);
        BuildReport report;
        BlockProgress progress;
        progress.written = [&report](const BuildReport& r) { report = r; };
        ASSERT_TRUE(buildCommand(b.state, b.host, b.runner, progress));
        EXPECT_EQ(report.tilesPainted, 64);
        EXPECT_EQ(report.tilesMissing, 63);
        EXPECT_EQ(report.blocksWithHoles, QStringList{"15_000000.bmp"});
        // A .bgl in the BGL cache marks the block as compiled before the second run.
        b.putFile("BGLCache/15_17872_11360.bgl", "compiled");

        c.change(b);
        ASSERT_TRUE(buildCommand(b.state, b.host, b.runner, progress));
        // The block counts as built again exactly when the batch file has its resample line.
        const bool resampled = b.lines("Demo.bat").contains("resample 15_000000.inf");
        EXPECT_EQ(resampled, c.builtAgain);
        // An outdated compiled block is gone at once, so an unrun batch file leaves none behind.
        EXPECT_EQ(b.exists("BGLCache/15_17872_11360.bgl"), !c.builtAgain);
        EXPECT_EQ(report.blocksRenewed, c.builtAgain ? 1 : 0);
        EXPECT_EQ(report.blocksReused, c.builtAgain ? 0 : 1);
    }
}

// With no record file at all, a changed compression does not rebuild the existing compiled block.
TEST(BlockRecord, BlocksCompiledBeforeTheRecordAreTakenAsTheyAre) {
    BuildSetup b;
    b.setArea(17872, 11360, 1, 1);
    b.putFile("BGLCache/15_17872_11360.bgl", "compiled");
    b.putTile(15, 17872, 11360);
    b.state.compression = 60;
    ASSERT_TRUE(buildCommand(b.state, b.host, b.runner));
    EXPECT_FALSE(b.lines("Demo.bat").contains("resample 15_000000.inf"));
    EXPECT_TRUE(b.exists("BGLCache/15_17872_11360.bgl"));
}

}  // namespace
}  // namespace ts

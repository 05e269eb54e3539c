/*
 * Checks the water keys of maps.ini as startup reads them. Each WATER line adds a file, resolved
 * against the program directory and cleaned, and an absolute path is kept. WATER_FEATHER sets a
 * shore width of 0..64 that defaults to 4. A width of 65 or an empty file name leaves these
 * defaults and gives an error, whose text after the first ": " is compared.
 */
#include "core/shell/water_settings.h"

#include <gtest/gtest.h>

#include <QDir>

#include "core/shell/startup.h"
#include "program_dir.h"
#include "qt_print.h"

namespace ts {
namespace {

TEST(WaterSettings, MapsIniNamesTheWaterFilesAndTheShoreWidth) {
    const struct {
        const char* lines;
        QStringList files;  // relative to the program directory, or absolute
        int feather;
        const char* error;
    } cases[] = {
        {"", {}, 4, ""},
        {"WATER=lakes.osm.pbf\nwater = /data/coast.geojson\nWATER_FEATHER=0",
         {"lakes.osm.pbf", "/data/coast.geojson"},
         0,
         ""},
        {"WATER_FEATHER = 64", {}, 64, ""},
        {"WATER_FEATHER=65", {}, 4, "WATER_FEATHER takes a whole number 0..64, not \"65\""},
        {"WATER=", {}, 4, "WATER takes a file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        test::ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v\n") + c.lines);
        JobState state;
        const Startup start = startup(state, dir.path());
        QStringList expected;
        for (const QString& file : c.files) expected << QDir::cleanPath(QDir(dir.path()).absoluteFilePath(file));
        EXPECT_EQ(state.waterfiles, expected);
        EXPECT_EQ(state.waterfeather, c.feather);
        // section(": ", 1) keeps everything after the first ": ", and it is empty when there is no
        // error.
        EXPECT_EQ(start.error.section(": ", 1), QString::fromUtf8(c.error));
    }
}

}  // namespace
}  // namespace ts

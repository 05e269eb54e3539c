/*
 * Tests downloads in polygon mode, where a KML polygon limits the run to the tiles near it rather
 * than its whole box. The fixture imports one L-shaped polygon with a chosen feather and can list
 * which main-strip tiles the polygon holds. The tests check that counting, fetching, the overview
 * and the re-fetch of filled tiles all use that same membership. They also check that changing the
 * feather or leaving polygon mode changes the count.
 */
#include <QFile>
#include <QSet>

#include "core/cache/filled_tiles.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_math.h"
#include "core/import/kml_import.h"
#include "core/shell/commands.h"
#include "core/shell/run_inputs.h"
#include "core/tiles/download_run.h"
#include "core/tiles/overview.h"
#include "core/tiles/refetch_filled.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

// An L-shaped area over parts of four blocks, imported in polygon mode.
struct PolygonDownload : TileFixture {
    void importL(int feather) {
        state.polygonmode = true;
        state.feather = static_cast<std::int16_t>(feather);
        // Set to 1 so the box-mode count in the feather test has a known border to compare
        // against.
        state.border = 1;  // ignored in polygon mode
        const QString kml = dir.file("L.kml");
        // Coordinates are longitude,latitude pairs; the ring closes on its first point and cuts
        // out the box's north-east corner.
        dir.write("L.kml",
                  "<kml><Placemark><name>L</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                  "11.43,48.2 11.47,48.2 11.47,48.18 11.53,48.18 11.53,48.15 11.43,48.15 11.43,48.2"
                  "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
        ASSERT_TRUE(selectKml(state, host, kml));
        // Re-enabled and cleared so that a second import in the same test starts from the same
        // window state and the count field shows only the new count.
        host.commandEnabled[Command::download] = true;
        host.countTexts.clear();
    }

    // The members of the run's area among the main strip's tiles, as "z/x/y".
    QSet<QString> members() const {
        const auto inputs = runinputs(state, host);
        QSet<QString> tiles;
        // The strip follows the quality box, so zoom 15 is listed here only while that box is
        // unchecked, as in these tests.
        const TileStrip strip = mainAreaStrip(inputs->area, host.qualityChecked);
        for (int y = strip.rows.first; y <= strip.rows.last; ++y) {
            for (int x = strip.cols.first; x <= strip.cols.last; ++x) {
                // Written as "z/x/y" to compare directly with the fake service's requestedTiles.
                if (inputs->polygon->contains({strip.zoom, x, y})) tiles << QStringLiteral("15/%1/%2").arg(x).arg(y);
            }
        }
        return tiles;
    }
};

TEST_F(PolygonDownload, FetchesCountsAndChecksOnlyTheTilesNearTheArea) {
    importL(128);
    const auto inputs = runinputs(state, host);
    ASSERT_TRUE(inputs && inputs->polygon);
    const QSet<QString> tiles = members();
    const TileStrip strip = mainAreaStrip(inputs->area, false);
    // The count before the run is the number of members, not the strip's size.
    EXPECT_EQ(state.tilesleft, tiles.size());
    EXPECT_EQ(host.text(Field::Text7).trimmed(), QString::number(tiles.size()));
    // The L leaves out most of its box's north-east, and the area has no frame or rings.
    EXPECT_LT(tiles.size(), strip.size() * 85 / 100);

    const DownloadReport report = downloadCommand(state, host, downloader);
    ASSERT_EQ(report.end, RunEnd::complete);
    const QStringList requested = service.requestedTiles();
    EXPECT_EQ(QSet<QString>(requested.begin(), requested.end()), tiles);
    // Equal sizes alongside equal sets mean no member was requested twice.
    EXPECT_EQ(requested.size(), tiles.size());
    EXPECT_EQ(cacheFiles().size(), tiles.size());
    EXPECT_EQ(host.notices, QStringList{"Download Zoom=15 ok !"});
    EXPECT_EQ(state.tilesleft, 0);

    // The overview looks only for the area's tiles: none missing; the rest dark, the outline drawn.
    const std::optional<Overview> overview = areaoverview(TileCache::at(tilesdir), *runinputs(state, host));
    // Counts are tiles, whole, filled and missing: every member is cached, so none is filled or
    // missing.
    EXPECT_EQ(overview->counts, (OverviewCounts{tiles.size(), tiles.size(), 0, 0}));
    int outline = 0, outside = 0;
    for (int y = 0; y < overview->picture.height(); ++y) {
        for (int x = 0; x < overview->picture.width(); ++x) {
            outline += overview->picture.pixel(x, y) == overviewOutline;
            outside += overview->picture.pixel(x, y) == overviewOutside;
        }
    }
    EXPECT_GT(outline, 100);
    EXPECT_GT(outside, 100);
}

TEST_F(PolygonDownload, AWiderFeatherFetchesMoreAndTheBoxModeStaysAsItWas) {
    importL(0);
    const auto narrow = state.tilesleft;
    importL(1024);
    EXPECT_GT(state.tilesleft, narrow);
    state.polygonmode = false;
    recount(state, host);
    // The last two arguments match the quality box being unchecked and the border of 1 that
    // importL set.
    EXPECT_EQ(state.tilesleft, countSteps(downloadStrips(tilearea(*readcorners(host)), false, 1)));
}

TEST_F(PolygonDownload, FetchingFilledTilesAgainRemovesOnlyTheRunsOwn) {
    importL(0);
    const auto inputs = runinputs(state, host);
    const Tile inside = tilefromlatlon(48.16, 11.45, 15);    // the L's foot
    const Tile outside = tilefromlatlon(48.195, 11.52, 15);  // its missing north-east
    ASSERT_TRUE(inputs->polygon->contains(inside));
    ASSERT_FALSE(inputs->polygon->contains(outside));
    for (const Tile& t : {inside, outside}) {
        // The content "x" is no picture; only the record and the file's presence matter to
        // refetchfilled.
        dir.write("TilesCache/" + Paths::tileName(t.zoom, t.x, t.y), "x");
        ASSERT_TRUE(recordFilled(tilesdir, t));
    }
    // Only the tile inside the polygon is returned for fetching again.
    EXPECT_EQ(refetchfilled(TileCache::at(tilesdir), *inputs), std::vector<Tile>{inside});
    EXPECT_EQ(readFilled(tilesdir), std::set<Tile>{outside});
    // The record now lists only the outside tile, and its cached file is kept.
    EXPECT_TRUE(QFile::exists(cached(outside)));
}

}  // namespace
}  // namespace ts::test

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "core/app/paths.h"
#include "core/cache/filled_tiles.h"
#include "core/tiles/overview.h"
#include "qt_print.h"

namespace ts::test {
namespace {

constexpr QRgb tileColour = 0xFF3C8C50;  // a green no mark uses

struct OverviewOfCache : ::testing::Test {
    QTemporaryDir dir;
    QString tilesdir = dir.path() + "/";

    void writeTile(int zoom, int x, int y, QRgb colour = tileColour) const {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(colour);
        ASSERT_TRUE(tile.save(tilesdir + Paths::tileName(zoom, x, y), "JPEG", 95));
    }
    // Every tile of the strip in the cache.
    void fill(const TileStrip& strip) const {
        for (int y = strip.rows.first; y <= strip.rows.last; ++y) {
            for (int x = strip.cols.first; x <= strip.cols.last; ++x) writeTile(strip.zoom, x, y);
        }
    }
};

int distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// One block at zoom 15: columns 17424..17431, rows 11360..11367; 16 pixels a tile.
const TileStrip block{StepPhase::mainArea, 0, 15, {11360, 11367}, {17424, 17431}};

TEST_F(OverviewOfCache, MarksMissingAndFilledTilesAndCountsThem) {
    fill(block);
    // Missing: no file, and a file that is no picture. Filled: recorded and cached; a recorded
    // tile that is no longer cached counts as missing.
    QFile::remove(tilesdir + Paths::tileName(15, 17429, 11365));
    QFile::remove(tilesdir + Paths::tileName(15, 17430, 11360));
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17430, 11360}));
    QFile text(tilesdir + Paths::tileName(15, 17425, 11366));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Tile not found");
    text.close();
    ASSERT_TRUE(recordFilled(tilesdir, {15, 17426, 11363}));
    ASSERT_TRUE(recordFilled(tilesdir, {16, 34852, 22726}));  // another zoom: not this strip's

    const Overview overview = drawOverview(TileCache::at(tilesdir), block);
    EXPECT_EQ(overview.counts, (OverviewCounts{64, 60, 1, 3}));
    EXPECT_EQ(overviewLegend(overview.counts), "64 tiles: 60 whole, 1 filled, 3 missing");

    const QImage& p = overview.picture;
    ASSERT_GE(p.width(), 128);
    ASSERT_GT(p.height(), 128);
    EXPECT_LE(p.height(), 128 + 30);  // one line of legend
    const auto centre = [&](int col, int row) { return p.pixel(col * 16 + 8, row * 16 + 8); };
    EXPECT_EQ(centre(5, 5), overviewMissing);
    EXPECT_EQ(centre(6, 0), overviewMissing);
    EXPECT_EQ(centre(1, 6), overviewMissing);
    EXPECT_LE(distance(centre(3, 2), tileColour), 8);
    // The filled tile: a yellow outline around the tile tinted yellow.
    for (const QPoint edge : {QPoint(32, 48), QPoint(47, 48), QPoint(40, 48), QPoint(32, 63), QPoint(47, 55)}) {
        EXPECT_EQ(p.pixel(edge), overviewFilled) << edge.x() << "," << edge.y();
    }
    const QRgb tinted = centre(2, 3);
    EXPECT_GT(qRed(tinted), qRed(tileColour) + 40);
    EXPECT_LT(qBlue(tinted), qBlue(tileColour));
    EXPECT_NE(tinted, overviewFilled);
    // Whole tiles carry no outline.
    EXPECT_NE(p.pixel(48, 48), overviewFilled);

    // The block's grid on its edges, none inside it.
    EXPECT_EQ(p.pixel(0, 40), overviewGrid);
    EXPECT_EQ(p.pixel(127, 40), overviewGrid);
    EXPECT_EQ(p.pixel(40, 0), overviewGrid);
    EXPECT_NE(p.pixel(64, 40), overviewGrid);

    // The legend writes the counts below the tiles, the marked ones in their colours.
    int red = 0, yellow = 0, white = 0;
    for (int y = 128; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            red += p.pixel(x, y) == overviewMissing;
            yellow += p.pixel(x, y) == overviewFilled;
            white += p.pixel(x, y) == 0xFFFFFFFF;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(yellow, 20);
    EXPECT_GT(white, 100);
}

TEST_F(OverviewOfCache, NoEdgeExceedsTheLimitAndTheTilesFillTheirPlaces) {
    const struct {
        TileStrip strip;
        int maxEdge;
    } cases[] = {
        {{StepPhase::mainArea, 0, 15, {0, 7}, {0, 63}}, 300},   // wide: 4.6 pixels a tile
        {{StepPhase::mainArea, 0, 15, {0, 63}, {0, 7}}, 300},   // tall: the legend's line counts too
        {{StepPhase::mainArea, 0, 15, {0, 599}, {0, 7}}, 512},  // below one pixel a tile
        {{StepPhase::mainArea, 0, 15, {0, 7}, {0, 7}}, 4096},   // small: 16 pixels a tile
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 in %3")
                         .arg(c.strip.cols.size())
                         .arg(c.strip.rows.size())
                         .arg(c.maxEdge)
                         .toStdString());
        writeTile(15, c.strip.cols.last, c.strip.rows.last, 0xFF0000FF);
        const Overview overview = drawOverview(TileCache::at(tilesdir), c.strip, {16, c.maxEdge});
        const double scale = overviewScale(c.strip, {16, c.maxEdge});
        EXPECT_LE(overview.picture.width(), c.maxEdge);
        EXPECT_LE(overview.picture.height(), c.maxEdge);
        EXPECT_EQ(overview.counts.tiles, c.strip.size());
        EXPECT_EQ(overview.counts.whole, 1);
        // The bottom right tile is the one in the cache, and it reaches the edge of the tiles.
        const int right = static_cast<int>(std::floor(c.strip.cols.size() * scale)) - 1;
        const int bottom = static_cast<int>(std::floor(c.strip.rows.size() * scale)) - 1;
        if (scale >= 4) {
            EXPECT_LE(distance(overview.picture.pixel(right - 1, bottom - 1), 0xFF0000FF), 8);
            EXPECT_EQ(overview.picture.pixel(1, 1), overviewMissing);
        }
        QFile::remove(tilesdir + Paths::tileName(15, c.strip.cols.last, c.strip.rows.last));
    }
}

TEST_F(OverviewOfCache, TheGridFollowsTheBlocksAtZoom16) {
    // Zoom 16: a block is 16 x 16 tiles; nothing cached, so every tile is red under the grid.
    const TileStrip strip{StepPhase::mainArea, 0, 16, {22720, 22735}, {34848, 34879}};
    const Overview overview = drawOverview(TileCache::at(tilesdir), strip);
    EXPECT_EQ(overview.counts.missing, 512);
    EXPECT_EQ(overview.picture.pixel(256, 100), overviewGrid);
    EXPECT_EQ(overview.picture.pixel(128, 100), overviewMissing);
    EXPECT_EQ(overview.picture.pixel(511, 100), overviewGrid);
}

}  // namespace
}  // namespace ts::test

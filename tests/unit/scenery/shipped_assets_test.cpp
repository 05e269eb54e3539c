#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

namespace ts {
namespace {

QImage shipped(const char* name) { return QImage(QStringLiteral(TS_DIST_DIR "/source/") + QLatin1String(name)); }

TEST(ShippedAssets, PicturesAreTiles) {
    for (const char* name : {"weisz.jpg", "noimage.jpg", "globus.jpg"}) {
        EXPECT_EQ(shipped(name).size(), QSize(256, 256)) << name;
    }
    const QImage white = shipped("weisz.jpg").convertToFormat(QImage::Format_RGB32);
    for (QPoint p : {QPoint(0, 0), QPoint(255, 255), QPoint(100, 31)}) EXPECT_EQ(white.pixel(p), qRgb(255, 255, 255));
    // The others are pictures, not blank tiles.
    for (const char* name : {"noimage.jpg", "globus.jpg"}) {
        const QImage picture = shipped(name).convertToFormat(QImage::Format_RGB32);
        EXPECT_NE(picture.pixel(128, 128), picture.pixel(2, 2)) << name;
    }
}

TEST(ShippedAssets, GeneralMaskKeepsTheWholeBlock) {
    QImageReader reader(QStringLiteral(TS_DIST_DIR "/source/maske.tif"));
    EXPECT_EQ(reader.size(), QSize(4096, 4096));
    const QImage mask = reader.read();
    ASSERT_FALSE(mask.isNull());
    EXPECT_TRUE(mask.isGrayscale());
    EXPECT_TRUE(mask.allGray());
    const QImage grey = mask.convertToFormat(QImage::Format_Grayscale8);
    for (QPoint p : {QPoint(0, 0), QPoint(4095, 4095), QPoint(2048, 17)}) EXPECT_EQ(qGray(grey.pixel(p)), 255);
}

TEST(ShippedAssets, SideMasksFadeToBlackTowardsTheirSides) {
    // Values at the west, east, north and south edge midpoints and at the four corners.
    struct Case {
        const char* name;
        bool west, east, north, south;
    };
    const Case cases[] = {
        {"L.tif", true, false, false, false}, {"R.tif", false, true, false, false},
        {"O.tif", false, false, true, false}, {"U.tif", false, false, false, true},
        {"LO.tif", true, false, true, false}, {"LU.tif", true, false, false, true},
        {"RO.tif", false, true, true, false}, {"RU.tif", false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage mask = shipped(c.name);
        ASSERT_EQ(mask.size(), QSize(512, 512));
        EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
        const auto value = [&](int x, int y) { return qGray(mask.pixel(x, y)); };
        // Black along a faded side, white along a kept one (away from the faded corners).
        EXPECT_EQ(value(0, 256) == 0, c.west);
        EXPECT_EQ(value(511, 256) == 0, c.east);
        EXPECT_EQ(value(256, 0) == 0, c.north);
        EXPECT_EQ(value(256, 511) == 0, c.south);
        // The corner between the kept sides is white.
        EXPECT_EQ(value(c.west ? 511 : 0, c.north ? 511 : 0), 255);
        // The fade is smooth: no step between neighbouring pixels across the block.
        for (int k = 1; k < 512; ++k) {
            EXPECT_LE(std::abs(value(k, 300) - value(k - 1, 300)), 2) << "column " << k;
            EXPECT_LE(std::abs(value(300, k) - value(300, k - 1)), 2) << "row " << k;
        }
    }
}

}  // namespace
}  // namespace ts

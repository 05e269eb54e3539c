#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include "core/scenery/bitmap_file.h"
#include "core/scenery/block_pictures.h"
#include "program_dir.h"

namespace ts::test {
namespace {

SeasonSettings everything() {
    SeasonSettings settings;
    settings.chosen = {true, true, true, true};
    settings.night = true;
    return settings;
}

QImage filled(QColor colour) {
    QImage image(64, 64, QImage::Format_BGR888);
    image.fill(colour);
    return image;
}

// A block of meadow gets every picture of its own; the same block made again gives the same bytes.
TEST(BlockPictures, EveryPictureOfItsOwnAndTheSameBytesEachTime) {
    ProgramDir dir;
    const QString temp = dir.file("temp/");
    saveBitmap(filled(QColor(90, 140, 60)), temp + "15_000004.bmp");
    const auto plan = picturePlan(everything(), 48.0);
    const BlockPictures made = makeBlockPictures(temp, "15_000004.bmp", "15_000004", plan, nullptr, 9);
    const std::vector<ImagerySource> expected{
        {"15_000004.bmp", "June,July,August"},
        {"15_000004_spring.bmp", "March,April,May"},
        {"15_000004_fall.bmp", "September,October"},
        {"15_000004_winter.bmp", "November"},
        {"15_000004_hardwinter.bmp", "January,February,December"},
        {"15_000004_night.bmp", "Night"},
    };
    EXPECT_EQ(made.sources, expected);
    EXPECT_EQ(made.written, 5);
    EXPECT_EQ(made.tempBytes, 5 * (54 + 64 * 64 * 3));
    for (const ImagerySource& source : expected) {
        EXPECT_EQ(QFileInfo(temp + source.bmpname).size(), 54 + 64 * 64 * 3) << source.bmpname.toStdString();
    }
    QFile winter(temp + "15_000004_winter.bmp");
    ASSERT_TRUE(winter.open(QIODevice::ReadOnly));
    const QByteArray first = winter.readAll();
    winter.close();
    makeBlockPictures(temp, "15_000004.bmp", "15_000004", plan, nullptr, 9);
    ASSERT_TRUE(winter.open(QIODevice::ReadOnly));
    EXPECT_EQ(winter.readAll(), first);
}

// Pictures that come out identical are one source with their months joined: open water changes in
// no season, so the summer bitmap shows every month; the night stays a picture of its own. Spring
// leaves grey roofs as they are and hard winter does not, so on grey spring joins summer.
TEST(BlockPictures, IdenticalPicturesAreOneSource) {
    ProgramDir dir;
    const QString temp = dir.file("temp/");
    saveBitmap(filled(QColor(30, 60, 90)), temp + "15_000000.bmp");
    BlockPictures water =
        makeBlockPictures(temp, "15_000000.bmp", "15_000000", picturePlan(everything(), 48.0), nullptr, 1);
    EXPECT_EQ(water.sources, (std::vector<ImagerySource>{
                                 {"15_000000.bmp",
                                  "January,February,March,April,May,June,July,August,September,October,November,"
                                  "December"},
                                 {"15_000000_night.bmp", "Night"}}));
    EXPECT_EQ(water.written, 1);
    EXPECT_FALSE(QFile::exists(temp + "15_000000_winter.bmp"));

    saveBitmap(filled(QColor(150, 150, 145)), temp + "15_000001.bmp");
    SeasonSettings two;
    two.chosen[static_cast<int>(Season::spring)] = true;
    two.chosen[static_cast<int>(Season::hardwinter)] = true;
    const BlockPictures grey =
        makeBlockPictures(temp, "15_000001.bmp", "15_000001", picturePlan(two, -35.0), nullptr, 1);
    EXPECT_EQ(grey.sources,
              (std::vector<ImagerySource>{
                  {"15_000001.bmp", "January,February,March,April,May,September,October,November,December"},
                  {"15_000001_hardwinter.bmp", "June,July,August"}}));
}

// The mask limits the rules to land: a block all water by its mask keeps one picture all year.
TEST(BlockPictures, ABlockAllWaterByItsMaskKeepsOnePicture) {
    ProgramDir dir;
    const QString temp = dir.file("temp/");
    saveBitmap(filled(QColor(90, 140, 60)), temp + "15_000002.bmp");
    QImage water(16, 16, QImage::Format_Grayscale8);
    water.fill(0);
    SeasonSettings settings = everything();
    settings.night = false;
    const BlockPictures made =
        makeBlockPictures(temp, "15_000002.bmp", "15_000002", picturePlan(settings, 48.0), &water, 1);
    ASSERT_EQ(made.sources.size(), 1u);
    EXPECT_EQ(made.written, 0);
}

// A plan of summer alone (no seasons, or the tropics) writes nothing: the block is as without them.
TEST(BlockPictures, SummerAloneWritesNothing) {
    ProgramDir dir;
    SeasonSettings settings = everything();
    settings.night = false;
    const BlockPictures made =
        makeBlockPictures(dir.file("temp/"), "15_000003.bmp", "15_000003", picturePlan(settings, 3.0), nullptr, 1);
    EXPECT_TRUE(made.sources.empty());
    EXPECT_EQ(made.written, 0);
}

}  // namespace
}  // namespace ts::test

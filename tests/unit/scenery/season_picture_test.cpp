#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "core/scenery/season_picture.h"

namespace ts::test {
namespace {

struct Swatch {
    const char* name;
    QColor summer;
    Cover cover;
    // spring, fall, winter, hard winter, night (a night without a lit dot)
    QColor made[5];
};

// One swatch per cover class, each worked out by hand from the README's rule table.
const Swatch swatches[] = {
    {"meadow",
     {90, 140, 60},
     Cover::meadow,
     {{98, 154, 56}, {130, 146, 40}, {89, 106, 79}, {214, 225, 220}, {10, 16, 7}}},
    {"forest", {40, 70, 35}, Cover::forest, {{42, 78, 35}, {70, 65, 25}, {36, 52, 34}, {118, 137, 119}, {4, 8, 4}}},
    {"bare soil",
     {170, 140, 100},
     Cover::bare,
     {{156, 129, 92}, {170, 140, 100}, {146, 126, 101}, {226, 225, 226}, {20, 16, 12}}},
    {"grey roof",
     {150, 150, 145},
     Cover::grey,
     {{150, 150, 145}, {150, 150, 145}, {150, 150, 145}, {175, 177, 175}, {18, 18, 17}}},
    {"water", {30, 60, 90}, Cover::water, {{30, 60, 90}, {30, 60, 90}, {30, 60, 90}, {30, 60, 90}, {3, 7, 10}}},
    {"purple roof",
     {150, 60, 120},
     Cover::other,
     {{150, 60, 120}, {150, 60, 120}, {119, 61, 100}, {193, 150, 184}, {18, 7, 14}}},
    {"null white",
     {255, 255, 255},
     Cover::null,
     {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
};

constexpr Picture made[5] = {Picture::spring, Picture::fall, Picture::winter, Picture::hardwinter, Picture::night};

QImage filled(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_BGR888);
    image.fill(colour);
    return image;
}

TEST(SeasonPicture, TheRuleTableOnColourSwatches) {
    for (const Swatch& s : swatches) {
        EXPECT_EQ(coverOf(s.summer.red(), s.summer.green(), s.summer.blue()), s.cover) << s.name;
        const QImage summer = filled(1, 1, s.summer);
        EXPECT_EQ(seasonPicture(summer, Picture::summer, nullptr, 0), summer) << s.name;
        for (int k = 0; k < 5; ++k) {
            // Seed 1 lights no dot at (0, 0): the grey roof's night is its darkened colour.
            const QColor got = seasonPicture(summer, made[k], nullptr, 1).pixelColor(0, 0);
            EXPECT_EQ(got, s.made[k]) << s.name << " as " << pictureName(made[k]).toStdString() << ": got " << got.red()
                                      << "," << got.green() << "," << got.blue();
        }
    }
}

// The night lights grey pixels as dots drawn from the seed and the place: the same seed gives the
// same bytes, another seed other dots, and only grey pixels are ever lit.
TEST(SeasonPicture, NightDotsAreSeededAndOnlyOnGrey) {
    QImage summer = filled(200, 200, QColor(150, 150, 145));
    for (int y = 0; y < 200; ++y) {
        for (int x = 100; x < 200; ++x) summer.setPixelColor(x, y, QColor(90, 140, 60));  // meadow on the right
    }
    const QImage night = seasonPicture(summer, Picture::night, nullptr, 42);
    EXPECT_EQ(seasonPicture(summer, Picture::night, nullptr, 42), night);
    EXPECT_NE(seasonPicture(summer, Picture::night, nullptr, 43), night);
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const QColor c = night.pixelColor(x, y);
            if (c == QColor(255, 214, 140)) {
                ++lit;
                EXPECT_LT(x, 100) << "a lit meadow";
            } else {
                EXPECT_EQ(c, x < 100 ? QColor(18, 18, 17) : QColor(10, 16, 7));
            }
        }
    }
    // Two in a hundred grey pixels of this brightness: 400 of 20000, give or take chance.
    EXPECT_GT(lit, 250);
    EXPECT_LT(lit, 600);
}

// With a land/water mask only land changes, whatever the mask's own size: here a mask of 4 x 2
// over a bitmap of 2 x 2, water (black) on its left half.
TEST(SeasonPicture, WaterPixelsOfTheMaskStayAsTheyAre) {
    const QImage summer = filled(2, 2, QColor(90, 140, 60));
    QImage mask(4, 2, QImage::Format_Grayscale8);
    mask.fill(255);
    for (int y = 0; y < 2; ++y) {
        mask.setPixel(0, y, qRgb(0, 0, 0));
        mask.setPixel(1, y, qRgb(100, 100, 100));
    }
    for (const Picture picture : made) {
        const QImage got = seasonPicture(summer, picture, &mask, 7);
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(got.pixelColor(0, y), QColor(90, 140, 60)) << pictureName(picture).toStdString();
            EXPECT_NE(got.pixelColor(1, y), QColor(90, 140, 60)) << pictureName(picture).toStdString();
        }
    }
}

}  // namespace
}  // namespace ts::test

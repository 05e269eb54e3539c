#include <gtest/gtest.h>

#include <set>

#include "core/tiles/services.h"
#include "core/tiles/tile_address.h"
#include "qt_print.h"

namespace ts {
namespace {

QString addressOf(const QString& service, const QString& version, int z, int x, int y, int n) {
    return tileaddress(service, version, Tile{static_cast<std::int16_t>(z), x, y}, n);
}

TEST(TileAddress, FollowsTheFormOfEachService) {
    const struct {
        QString service, version;
        int z, x, y, n;
        QString address;
    } cases[] = {
        {googleId, "v=55", 15, 17424, 11360, 2, "http://khm2.google.com/kh?v=55&x=17424&y=11360&z=15"},
        {googleId, "", 13, 0, 7, 0, "http://khm0.google.com/kh?&x=0&y=7&z=13"},
        {virtualEarthId, "?g=45", 15, 17430, 11363, 1,
         "http://a1.ortho.tiles.virtualearth.net/tiles/a120230002210132?g=45"},
        {virtualEarthId, ".jpeg?g=1", 3, 3, 5, 3, "http://a3.ortho.tiles.virtualearth.net/tiles/a213.jpeg?g=1"},
        {heroldId, "KEY", 15, 17424, 11360, 3,
         "http://maps.herold.at/UrlTranslator/?key=KEY&LL=48.2246726495653,11.42578125&ZOOM=15"},
        {heroldId, "K", 15, 100, 200, 0,
         "http://maps.herold.at/UrlTranslator/?key=K&LL=84.8579105998392,-178.9013671875&ZOOM=15"},
        {heroldId, "K", 15, 16384, 16384, 0,
         "http://maps.herold.at/UrlTranslator/?key=K&LL=8.90555310809786E-14,0&ZOOM=15"},
        {goYellowId, "2008", 15, 17424, 11360, 6, "http://img6.gy-tiles.de/aerial_bg/2008/15/17424_-11360.jpg"},
        {goYellowId, "x/y", 14, 8712, 5680, 4, "http://img4.gy-tiles.de/aerial_bg/x/y/14/8712_-5680.jpg"},
        // Only the identifiers as written, letter for letter, select a service.
        {"Google.com", "v=55", 15, 17424, 11360, 0, ""},
        {"VirtualEarth.net", "?g=45", 15, 17424, 11360, 0, ""},
        {"", "v", 15, 1, 1, 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressOf(c.service, c.version, c.z, c.x, c.y, c.n), c.address);
    }
}

TEST(TileAddress, DrawsServerNumbersFromTheServicesRange) {
    const struct {
        QString service;
        std::set<int> numbers;
    } cases[] = {
        {googleId, {0, 1, 2, 3}},
        {virtualEarthId, {0, 1, 2, 3}},
        {heroldId, {0, 1, 2, 3}},
        {goYellowId, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        std::mt19937 random;
        std::set<int> drawn;
        for (int i = 0; i < 2000; ++i) drawn.insert(drawserver(c.service, random));
        EXPECT_EQ(drawn, c.numbers) << c.service.toStdString();
    }
}

}  // namespace
}  // namespace ts

/*
 * Checks how each built-in service and a provider file turn a tile into a request address, and
 * what else each source carries. The helpers build a TileSource from a service identifier and
 * version. provideraddress then gives the address for a server number the caller picks, while
 * runaddress draws that number itself. The tables compare these strings exactly. They also compare
 * the lookup of services by identifier and, per source, the cache directory, user agent,
 * verification loads and whether pictures count as tiles.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <set>

#include "core/cache/tile_cache.h"
#include "core/tiles/provider_address.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/services.h"
#include "core/tiles/tile_address.h"
#include "core/tiles/tile_request.h"
#include "program_dir.h"
#include "qt_print.h"
#include "recording_host.h"

namespace ts {
namespace {

// The result of findService is dereferenced without a check, so the id must name a known service;
// every caller here passes one of the service identifier constants.
TileSource serviceSource(const QString& id, const QString& version) {
    TileSource source;
    useService(source, *findService(id), version);
    return source;
}

// The server number n is fixed by the caller here, so each case gives one exact address; z is
// narrowed to std::int16_t to fit Tile.
QString addressOf(const QString& service, const QString& version, int z, int x, int y, int n) {
    const TileSource source = serviceSource(service, version);
    return provideraddress(source.row, Tile{static_cast<std::int16_t>(z), x, y}, n, source.version);
}

// The version is inserted verbatim, so an empty Google version leaves "kh?&x=". Herold addresses
// carry a latitude and longitude instead of tile numbers: tile 16384/16384 at zoom 15 is the map's
// centre, giving a latitude of about 8.9E-14 and a longitude of 0.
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
        // The version is put in as written, never read for tokens of its own.
        {goYellowId, "{x}", 14, 8712, 5680, 0, "http://img0.gy-tiles.de/aerial_bg/{x}/14/8712_-5680.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addressOf(c.service, c.version, c.z, c.x, c.y, c.n), c.address);
    }
}

// The lookup compares case by default, so these spellings and the empty string give nullptr, while
// "HEROLD.at" only matches when Qt::CaseInsensitive is passed.
TEST(TileAddress, OnlyTheIdentifiersAsWrittenSelectAServiceUnlessCaseIsIgnored) {
    for (const char* id : {"Google.com", "VirtualEarth.net", ""}) {
        EXPECT_EQ(findService(id), nullptr) << id;
    }
    ASSERT_NE(findService("HEROLD.at", Qt::CaseInsensitive), nullptr);
    EXPECT_EQ(findService("HEROLD.at", Qt::CaseInsensitive)->id, heroldId);
    // A source that was never given a row has no address.
    std::mt19937 random;
    // A default TileSource gives runaddress an empty string rather than an address or a failure.
    EXPECT_EQ(runaddress(TileSource{}, random, Tile{15, 1, 1}), "");
}

TEST(TileAddress, DrawsServerNumbersFromTheServicesRange) {
    const struct {
        QString service;
        std::set<int> numbers;
    } cases[] = {
        {googleId, {0, 1, 2, 3}},
        {virtualEarthId, {0, 1, 2, 3}},
        {goYellowId, {0, 1, 2, 3, 4, 5, 6}},
    };
    // A default-seeded std::mt19937 makes every run draw the same sequence, so the result repeats
    // from run to run.
    for (const auto& c : cases) {
        std::mt19937 random;
        std::set<QString> drawn, expected;
        const TileSource source = serviceSource(c.service, "v");
        const Tile tile{15, 17424, 11360};
        // After 2000 draws every number in a range of four or seven has almost surely come up.
        // Equal sets then show that each number in the range is drawn and that none outside it
        // ever is.
        for (int i = 0; i < 2000; ++i) drawn.insert(runaddress(source, random, tile));
        for (int n : c.numbers) expected.insert(provideraddress(source.row, tile, n, "v"));
        EXPECT_EQ(drawn, expected) << c.service.toStdString();
    }
}

// The four services and a provider file are rows of one engine: each row's facts for a fixed
// tile and server number, as the run asks for them.
TEST(TileSources, EachRowKeepsItsAddressCacheRequestRulesCheckPageAndPictures) {
    test::ProgramDir dir;
    // The provider's {switch:a,b} token picks a host by server number, so server 1 in the rows
    // below gives "b".
    dir.write("providers/ortho.json", R"({"id": "ortho", "url": "http://{switch:a,b}.provider.test/{z}/{x}/{y}.png"})");
    TileSource provider;
    useProvider(provider, *chooseProvider(dir.path(), "ortho").provider);
    const struct {
        QString name;
        TileSource source;
        QString address;  // of tile 15/17424/11360, server 1
        QString cache;    // below the program directory
        bool ownAgent;    // TileScenery/VERSION rather than the session's browser User-Agent
        bool reloads;     // the verification window loads the address before and after it shows
        bool pictures;    // a PNG answer is kept as the tile
    } rows[] = {
        {googleId, serviceSource(googleId, "v=55"), "http://khm1.google.com/kh?v=55&x=17424&y=11360&z=15",
         "TilesCache/", false, true, false},
        {virtualEarthId, serviceSource(virtualEarthId, "?g=45"),
         "http://a1.ortho.tiles.virtualearth.net/tiles/a120230002210000?g=45", "TilesCache/", false, false, false},
        {heroldId, serviceSource(heroldId, "KEY"),
         "http://maps.herold.at/UrlTranslator/?key=KEY&LL=48.2246726495653,11.42578125&ZOOM=15", "TilesCache/", false,
         false, false},
        {goYellowId, serviceSource(goYellowId, "2008"), "http://img1.gy-tiles.de/aerial_bg/2008/15/17424_-11360.jpg",
         "TilesCache/", false, false, false},
        {"ortho", provider, "http://b.provider.test/15/17424/11360.png", "TilesCache/ortho/", true, false, true},
    };
    const Tile tile{15, 17424, 11360};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(provideraddress(row.source.row, tile, 1, row.source.version), row.address);
        // Both sides pass through fromNativeSeparators, so the comparison holds whatever
        // separators the platform's paths use.
        EXPECT_EQ(QDir::fromNativeSeparators(TileCache(dir.path(), row.source.cacheId()).dir()),
                  QDir::fromNativeSeparators(dir.path()) + "/" + row.cache);
        EXPECT_EQ(requestrules(row.source).userAgent.startsWith("TileScenery/"), row.ownAgent);
        test::RecordingHost host;
        // The host answers every verification with continued, so the count of navigated loads
        // depends only on the source: 2 for a source that reloads, 0 for the others.
        host.onVerification = [](const QString&) { return CheckAnswer::continued; };
        verification(row.source, host, row.address, dir.file("answer"));
        EXPECT_EQ(host.navigated.size(), row.reloads ? 2 : 0);
        EXPECT_EQ(row.source.picturesAreTiles(), row.pictures);
    }
}

}  // namespace
}  // namespace ts

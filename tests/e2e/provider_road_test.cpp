// The road of a scenery through tilescenery-cli from imagery providers: a WMS provider over HTTPS
// (a CA of the test's own) and a TMS provider that answers PNG and needs a key, each from the KML
// file to the compiled blocks, with the attribution beside the scenery.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include "fake_tile_service.h"
#include "qt_print.h"
#include "road.h"
#include "test_certificates.h"

namespace ts {
namespace {

using test::FakeTileService;
using test::ProgramDir;

// One block: zoom-15 tiles 17424..17431 by 11360..11367.
constexpr double west = 11.43, north = 48.22, east = 11.44, south = 48.21;

// Only plain file names are returned, sorted by name; a directory that does not exist gives an
// empty list, which the cache check below relies on.
QStringList filesIn(const QString& directory, const QString& pattern = QStringLiteral("*")) {
    return QDir(directory).entryList({pattern}, QDir::Files, QDir::Name);
}

// The requests' tiles, each once, and what the requests had in common.
QSet<QString> distinctTiles(const FakeTileService& service) {
    // Retries and repeated requests collapse here, so the counts below measure coverage, not
    // traffic.
    const QStringList tiles = service.requestedTiles();
    return QSet<QString>(tiles.begin(), tiles.end());
}

// The fake service serves TLS with a certificate from a CA made for this test, so the download
// only succeeds if the CLI trusts the CA named by CAFILE.
TEST(ProviderRoad, AWmsProviderOverHttpsFromKmlToScenery) {
    QTemporaryDir certDir;
    const test::TestCertificates certificates = test::makeTestCertificates(certDir.path());
    ASSERT_TRUE(certificates.made);
    FakeTileService::Options options;
    options.tlsCert = certificates.cert;
    options.tlsKey = certificates.key;
    FakeTileService service(options);
    ASSERT_TRUE(service.started());

    // maps.ini chooses the provider and names the CA file; the SERVICE line is not needed.
    ProgramDir dir(QStringLiteral("PROVIDER=ortho-wms\nCAFILE=%1\nCOMPRESSION=85\nBORDER=0\n").arg(certificates.ca));
    // The provider is described as a GeoJSON Feature whose properties hold the definition; the url
    // leaves {proj}, {bbox}, {width} and {height} for the program to fill in.
    dir.write("providers/ortho-wms.json", R"({
        "type": "Feature", "geometry": null,
        "properties": {"id": "ortho-wms", "name": "Ortho WMS", "type": "wms",
            "url": "https://wms.provider.test/wms?SERVICE=WMS&REQUEST=GetMap&LAYERS=ortho&CRS={proj}&BBOX={bbox}&WIDTH={width}&HEIGHT={height}&FORMAT=image/jpeg",
            "available_projections": ["EPSG:25832", "EPSG:3857"], "max_zoom": 20,
            "attribution": {"text": "(c) Ortho Survey", "url": "https://survey.test/", "required": true},
            "license_url": "https://survey.test/licence"}})");
    QTemporaryDir kmlDir;
    const QString kml = test::writeKml(kmlDir.path(), "Wms", west, north, east, south);

    // A single run goes from the KML through download and build.
    const test::ProgramRun cli = test::runCli(dir, {kml, "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    // The attribution's text, url and licence make up the first line of stdout.
    EXPECT_TRUE(
        cli.out.startsWith("Imagery: (c) Ortho Survey, https://survey.test/, licence: https://survey.test/licence\n"))
        << cli.out.toStdString();

    // The block is 8 by 8 zoom-15 tiles (17424..17431 by 11360..11367), so 64 distinct tiles.
    EXPECT_EQ(distinctTiles(service).size(), 64);
    for (const auto& request : service.requests()) {
        EXPECT_TRUE(request.url.startsWith("https://wms.provider.test/wms?")) << request.url.toStdString();
        // TS_VERSION is a string literal that is concatenated onto "TileScenery/".
        EXPECT_EQ(request.agent, "TileScenery/" TS_VERSION);
    }
    // Each provider has its own cache subdirectory, with names beginning with the zoom.
    EXPECT_EQ(filesIn(dir.file("TilesCache/ortho-wms"), "15_*.jpg").size(), 64U);
    EXPECT_TRUE(filesIn(dir.file("TilesCache"), "*.jpg").isEmpty());  // the described services' cache stays apart

    // attribution.txt is written with CRLF line ends.
    const QStringList attribution = test::crlfLines(dir.read("Wms/attribution.txt"));
    EXPECT_EQ(attribution,
              (QStringList{"Imagery: Ortho WMS (ortho-wms)", "Attribution: (c) Ortho Survey",
                           "Attribution URL: https://survey.test/", "Licence: https://survey.test/licence"}));

    const test::ProgramRun batch = test::runBatch(dir, "Wms");
    ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    // One block compiles into one .bgl, named by zoom and the block's first tile.
    EXPECT_EQ(filesIn(dir.file("Wms/Scenery")), QStringList{"15_17424_11360.bgl"});
}

TEST(ProviderRoad, ATmsProviderAnsweringPngWithAKeyThatNoOutputShows) {
    FakeTileService service;
    ASSERT_TRUE(service.started());
    ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v=1\nCOMPRESSION=85\nBORDER=0\n"));
    // {switch:0,1,2} spreads requests over three hosts, {-y} asks for the flipped row, and
    // {apikey} is taken from keys.txt.
    dir.write(
        "providers/ortho-tms.json",
        R"({"id": "ortho-tms", "name": "Ortho TMS", "url": "http://t{switch:0,1,2}.provider.test/tms/{z}/{x}/{-y}.png?key={apikey}",
                  "max_zoom": 19, "attribution": {"text": "Ortho TMS contributors"}})");
    dir.write("providers/keys.txt", "ortho-tms=PNGSECRET42\n");
    // One tile is not found: it is filled from its parent, and the key shows in nothing the run
    // reports.
    service.answer(15, 17424, 11360, {"notfound"});
    QTemporaryDir kmlDir;
    const QString kml = test::writeKml(kmlDir.path(), "Tms", west, north, east, south);

    // --provider overrides the SERVICE line of maps.ini for this run.
    const test::ProgramRun cli = test::runCli(dir, {"--provider", "ortho-tms", kml, "download", "build"});
    ASSERT_EQ(cli.exitCode, 0) << cli.err.toStdString();
    EXPECT_FALSE((cli.out + cli.err).contains("PNGSECRET42")) << (cli.out + cli.err).toStdString();
    EXPECT_TRUE(cli.out.startsWith("Imagery: Ortho TMS contributors\n")) << cli.out.toStdString();

    QSet<int> servers;
    for (const auto& request : service.requests()) {
        EXPECT_TRUE(request.url.endsWith("?key=PNGSECRET42")) << request.url.toStdString();
        servers.insert(request.server);
    }
    EXPECT_EQ(servers, (QSet<int>{0, 1, 2}));  // every host of the list in use over the run
    // 64 block tiles plus the parent of the missing one: 17424/2 = 8712 and 11360/2 = 5680 give
    // 14/8712/5680, so 65.
    EXPECT_EQ(distinctTiles(service).size(), 65);
    EXPECT_TRUE(distinctTiles(service).contains("14/8712/5680"));
    // The one filled tile is listed once.
    EXPECT_EQ(test::crlfLines(dir.read("TilesCache/ortho-tms/filled_tiles.txt")).size(), 1);
    const QStringList cached = filesIn(dir.file("TilesCache/ortho-tms"), "15_*.jpg");
    EXPECT_EQ(cached.size(), 64U);
    for (const QString& name : cached) {
        QFile tile(dir.file("TilesCache/ortho-tms/" + name));
        ASSERT_TRUE(tile.open(QIODevice::ReadOnly));
        // The service answered PNG, yet each cached tile starts with the JPEG start-of-image
        // marker.
        EXPECT_TRUE(tile.read(2) == QByteArray("\xff\xd8")) << name.toStdString();  // kept as JPEG
    }

    const test::ProgramRun batch = test::runBatch(dir, "Tms");
    ASSERT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    EXPECT_EQ(filesIn(dir.file("Tms/Scenery")), QStringList{"15_17424_11360.bgl"});
    EXPECT_TRUE(QFileInfo::exists(dir.file("Tms/attribution.txt")));
}

TEST(ProviderRoad, TheShippedProvidersAllReadAndAreListed) {
    ProgramDir dir(QStringLiteral("SERVICE=google.com VERSION=v=1\n"));
    QDir().mkpath(dir.file("providers"));
    for (const QString& name : filesIn(QStringLiteral(TS_SHIPPED_DIR) + "/providers", "*.json")) {
        QFile::copy(QStringLiteral(TS_SHIPPED_DIR) + "/providers/" + name, dir.file("providers/" + name));
    }
    // {col} is not a token the TMS url accepts, so this file must be listed as refused while the
    // run still exits 0.
    dir.write("providers/broken.json", "{\"url\": \"https://h/{zoom}/{col}\"}");
    const test::ProgramRun run = test::runCli(dir, {"providers"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // A lower bound, so that adding shipped provider files does not break the test.
    EXPECT_GE(lines.size(), 7);
    EXPECT_EQ(lines.filter(QRegularExpression("^refused")),
              QStringList{"refused  broken.json: unknown token {col} in the url of a tms provider"});
    // The columns are id, name, type, zoom range and licence, separated by two spaces.
    EXPECT_TRUE(
        lines.contains("swisstopo-swissimage-wms  swisstopo SWISSIMAGE (Switzerland, WMS)  wms  zoom 0..20  "
                       "https://www.swisstopo.admin.ch/en/conditions-geodata"))
        << run.out.toStdString();
}

}  // namespace
}  // namespace ts

// Imagery providers: their files, the address template, the keys, and a download from one over
// the fake tile service (HTTP and HTTPS).
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/shell/commands.h"
#include "core/tiles/download_run.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/parent_fill.h"
#include "core/tiles/provider_address.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/provider_file.h"
#include "core/tiles/retry_policy.h"
#include "test_certificates.h"
#include "tile_fixture.h"

namespace ts::test {
namespace {

Provider providerFor(const QString& url, Provider::Type type = Provider::Type::tms) {
    Provider provider;
    provider.id = QStringLiteral("p");
    provider.type = type;
    provider.url = url;
    provider.apikey = QStringLiteral("SECRETKEY");
    return provider;
}

TEST(ProviderAddress, FillsEveryToken) {
    const Tile tile{15, 17424, 11360};
    const struct {
        QString url;
        int server;
        QString address;
    } cases[] = {
        {"https://h/{zoom}/{x}/{y}.jpg", 0, "https://h/15/17424/11360.jpg"},
        {"https://h/{z}/{x}/{-y}.png", 0, "https://h/15/17424/21407.png"},  // 2^15 - 1 - 11360
        {"https://h/{quadkey}|{q}|{u}", 0, "https://h/120230002210000|120230002210000|120230002210000"},
        {"https://{switch:a,b,c}.h/{z}", 0, "https://a.h/15"},
        {"https://{switch:a,b,c}.h/{z}", 2, "https://c.h/15"},
        {"https://{switch:a,b,c}.h/{z}", 4, "https://b.h/15"},
        {"https://h/t?k={apikey}&z={zoom}", 0, "https://h/t?k=SECRETKEY&z=15"},
        {"https://h/{x}{y}{zoom}", 0, "https://h/174241136015"},  // tokens side by side
    };
    for (const auto& c : cases) {
        EXPECT_EQ(provideraddress(providerFor(c.url), tile, c.server), c.address) << c.url.toStdString();
    }
    // WMS: the projection, the box of the tile in metres to the centimetre, 256 pixels.
    const Provider wms = providerFor("https://h/wms?SRS={proj}&WKID={wkid}&BBOX={bbox}&WIDTH={width}&HEIGHT={height}",
                                     Provider::Type::wms);
    EXPECT_EQ(provideraddress(wms, tile, 0),
              "https://h/wms?SRS=EPSG:3857&WKID=3857&BBOX=1271912.15,6143091.09,1273135.14,6144314.08&WIDTH=256&"
              "HEIGHT=256");
    EXPECT_EQ(mercatorBox({0, 0, 0}), "-20037508.34,-20037508.34,20037508.34,20037508.34");
    EXPECT_EQ(mercatorBox({16, 34848, 22720}), "1271912.15,6143702.59,1272523.65,6144314.08");
}

TEST(ProviderAddress, TheKeyIsShownAsStars) {
    const Provider provider = providerFor("https://h/{z}?key={apikey}");
    const QString address = provideraddress(provider, {15, 1, 2}, 0);
    EXPECT_EQ(maskedAddress(provider, address), "https://h/15?key=***");
    EXPECT_EQ(maskedAddress(provider, "failed: " + address + " twice " + address),
              "failed: https://h/15?key=*** twice https://h/15?key=***");
    // A key in the host comes back in lower case in failure texts.
    EXPECT_EQ(maskedAddress(provider, "Could not resolve host: secretkey.h; target host name 'SECRETKEY.h'"),
              "Could not resolve host: ***.h; target host name '***.h'");
}

// A provider entry in both forms of the imagery index gives the same provider.
TEST(ProviderFile, ReadsAnEntryAndAGeoJsonFeature) {
    const QByteArray entry = R"({
        "id": "ortho-x", "name": "Ortho X", "type": "tms", "url": "https://{switch:a,b}.provider.test/xyz/{zoom}/{x}/{y}.jpg",
        "min_zoom": 3, "max_zoom": 19, "license_url": "https://example.test/licence",
        "attribution": {"text": "(c) Ortho X", "url": "https://example.test/", "required": true},
        "no_tile_header": {"X-No-Tile": ["yes"], "X-Empty": null},
        "custom-http-headers": {"Referer": "https://example.test/"},
        "max_connections": 2, "requests_per_second": 5.5, "country_code": "XX", "best": true})";
    const QByteArray feature = R"({"type": "Feature", "geometry": null, "properties": )" + entry + "}";
    for (const QByteArray& json : {entry, feature}) {
        const ProviderRead read = parseProvider(json, "ortho.json");
        ASSERT_TRUE(read.provider) << read.refusal.toStdString();
        const Provider& p = *read.provider;
        EXPECT_EQ(p.id, "ortho-x");
        EXPECT_EQ(p.name, "Ortho X");
        EXPECT_EQ(p.type, Provider::Type::tms);
        EXPECT_EQ(p.minZoom, 3);
        EXPECT_EQ(p.maxZoom, 19);
        EXPECT_EQ(p.attributionText, "(c) Ortho X");
        EXPECT_TRUE(p.attributionRequired);
        EXPECT_EQ(p.licenseUrl, "https://example.test/licence");
        ASSERT_EQ(p.noTileHeader.size(), 2U);
        EXPECT_EQ(p.noTileHeader[1], (std::pair<QString, QStringList>{"X-No-Tile", {"yes"}}));
        EXPECT_EQ(p.noTileHeader[0].second, QStringList{});  // null: the header at all
        EXPECT_EQ(p.headers, (std::vector<std::pair<QString, QString>>{{"Referer", "https://example.test/"}}));
        EXPECT_EQ(p.maxConnections, 2);
        EXPECT_DOUBLE_EQ(p.requestsPerSecond, 5.5);
        EXPECT_EQ(providerHosts(p), (QStringList{"a.provider.test", "b.provider.test"}));
    }
    // Without an id, the file's name gives it.
    const ProviderRead bare = parseProvider(R"({"url": "https://h/{z}/{x}/{y}"})", "my-ortho.json");
    ASSERT_TRUE(bare.provider);
    EXPECT_EQ(bare.provider->id, "my-ortho");
    EXPECT_EQ(bare.provider->type, Provider::Type::tms);
}

TEST(ProviderFile, RefusesWithTheFileAndTheCause) {
    const struct {
        QByteArray json;
        QString refusal;
    } cases[] = {
        {"{\n \"url\": \"https://h/{z}\",\n \"name\": oops\n}", "bad.json: not valid JSON, line 3"},
        {R"({"name": "no url"})", "bad.json: has no \"url\""},
        {R"({"url": "https://h/{z}/{x}/{row}"})", "bad.json: unknown token {row} in the url of a tms provider"},
        {R"({"url": "https://h/{bbox}"})", "bad.json: unknown token {bbox} in the url of a tms provider"},
        {R"({"url": "https://h/?{switch:}"})", "bad.json: unknown token {switch:}"},
        {R"({"type": "wms", "url": "https://h/?BBOX={bbox}&T={time}"})", "bad.json: unknown token {time}"},
        // The tokens of the built-in rows of the four services are not a provider file's.
        {R"({"url": "http://khm{server}.h/kh?{version}"})", "bad.json: unknown token {server}"},
        {R"({"type": "wmts", "url": "https://h/{z}"})", "bad.json: the type \"wmts\" is not supported"},
        {R"({"type": "wms", "url": "https://h/?BBOX={bbox}", "available_projections": ["EPSG:4326", "EPSG:25832"]})",
         "bad.json: only EPSG:3857 is supported; the provider offers EPSG:4326, EPSG:25832"},
        {R"({"url": "https://h/{z}/{x}/{y}", "tile_size": 512})",
         "bad.json: only tiles of 256 pixels are supported; the provider has 512"},
        {R"({"id": "../up", "url": "https://h/{z}"})", "bad.json: the id \"../up\" is not a plain name"},
        {R"({"url": "file:///etc/{z}"})", "bad.json: the url must begin with https:// or http://"},
        {R"({"url": "https://h/{z}", "custom-http-headers": {"X-A": "1\r\nX-B: 2"}})",
         "bad.json: the header \"X-A\" cannot be sent"},
        // An id names a folder of TilesCache/: never one of the four services' files, nor a name
        // Windows cannot give a folder.
        {R"({"id": "filled_tiles.txt", "url": "https://h/{z}"})",
         "bad.json: the id \"filled_tiles.txt\" names a file of the tile cache"},
        {R"({"id": "15_17435_11364.jpg", "url": "https://h/{z}"})", "bad.json: the id \"15_17435_11364.jpg\" names"},
        {R"({"id": "CON", "url": "https://h/{z}"})", "bad.json: the id \"CON\" cannot be a folder name on Windows"},
        {R"({"id": "lpt1.ortho", "url": "https://h/{z}"})", "bad.json: the id \"lpt1.ortho\" cannot be a folder name"},
        {R"({"id": "abc.", "url": "https://h/{z}"})", "bad.json: the id \"abc.\" cannot be a folder name"},
        // Numbers are JSON numbers in range, or the file is refused naming the field.
        {R"({"url": "https://h/{z}", "max_zoom": 18.5})",
         "bad.json: \"max_zoom\" takes a whole number 0..30, not 18.5"},
        {R"({"url": "https://h/{z}", "max_zoom": "18"})",
         "bad.json: \"max_zoom\" takes a whole number 0..30, not \"18\""},
        {R"({"url": "https://h/{z}", "min_zoom": 1e30})", "bad.json: \"min_zoom\" takes a whole number 0..30"},
        {R"({"url": "https://h/{z}", "max_connections": "2"})",
         "bad.json: \"max_connections\" takes a whole number 1..16"},
        {R"({"url": "https://h/{z}", "max_connections": 2.5})", "bad.json: \"max_connections\" takes a whole number"},
        {R"({"url": "https://h/{z}", "requests_per_second": 1e-11})",
         "bad.json: \"requests_per_second\" takes a number 0.01..1000, not 1e-11"},
        {R"({"url": "https://h/{z}", "requests_per_second": "2"})", "bad.json: \"requests_per_second\" takes a number"},
        {R"({"url": "https://h/{z}", "tile_size": "256"})",
         "bad.json: \"tile_size\" takes a whole number 1..65536, not \"256\""},
    };
    for (const auto& c : cases) {
        const ProviderRead read = parseProvider(c.json, "bad.json");
        EXPECT_FALSE(read.provider) << c.json.toStdString();
        EXPECT_TRUE(read.refusal.startsWith(c.refusal)) << read.refusal.toStdString();
    }
}

// A provider file is read only when it is a regular file, and never beyond 4 MiB whatever its
// size says: a link to an endless device would be read without end.
TEST(ProviderFile, ReadsOnlyARegularFileAndAtMost4MiBOfIt) {
    QTemporaryDir dir;
    QFile longer(dir.filePath("long.json"));
    ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
    longer.write(QByteArray(4 * 1024 * 1024 + 1, ' '));
    longer.close();
    EXPECT_EQ(readProviderFile(longer.fileName()).refusal, "long.json: is too long for a provider file");
#ifndef _WIN32
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero.json")));
    EXPECT_EQ(readProviderFile(dir.filePath("zero.json")).refusal, "zero.json: is not a regular file");
#endif
}

TEST(ProviderFile, RefusesAZoomTheProviderDoesNotHave) {
    Provider provider = providerFor("https://h/{z}");
    provider.minZoom = 14;
    provider.maxZoom = 15;
    EXPECT_EQ(zoomRefusal(provider, 15, 15), "");
    EXPECT_EQ(zoomRefusal(provider, 15, 16), "The provider \"p\" has tiles up to zoom 15; this run needs zoom 16");
    EXPECT_EQ(zoomRefusal(provider, 13, 15), "The provider \"p\" has tiles from zoom 14; this run needs zoom 13");
}

TEST(ProviderChoice, TakesTheKeyFromAUserOnlyKeysFile) {
    ProgramDir dir;
    dir.write("providers/keyed.json",
              R"({"id": "keyed", "url": "https://h.provider.test/xyz/{z}/{x}/{y}.jpg?k={apikey}"})");
    dir.write("providers/other.json", R"({"id": "renamed", "url": "https://h.provider.test/xyz/{z}/{x}/{y}.jpg"})");

    // Without a key: refused, and an empty keys.txt that only the user may read is made for it.
    ProviderChoice choice = chooseProvider(dir.path(), "keyed");
    EXPECT_FALSE(choice.provider);
    EXPECT_TRUE(choice.refusal.contains("needs a key: add the line keyed=KEY")) << choice.refusal.toStdString();
    const QString keys = dir.file("providers/keys.txt");
    ASSERT_TRUE(QFileInfo::exists(keys));
    EXPECT_EQ(QFile::permissions(keys) &
                  ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
              QFileDevice::Permissions{});

    dir.write("providers/keys.txt", "# keys\nother=NOTTHIS\nkeyed = K3Y\n");
    choice = chooseProvider(dir.path(), "keyed");
    ASSERT_TRUE(choice.provider) << choice.refusal.toStdString();
    EXPECT_EQ(choice.provider->apikey, "K3Y");

    // An id that differs from the file's name is found by the id; an unknown one is refused.
    EXPECT_TRUE(chooseProvider(dir.path(), "renamed").provider);
    EXPECT_TRUE(chooseProvider(dir.path(), "none").refusal.startsWith("There is no provider \"none\""));
}

// A run from a provider over the fake tile service.
struct ProviderRun : TileFixture {
    void choose(const QString& json) {
        dir.write("providers/p.json", json.toUtf8());
        const ProviderChoice choice = chooseProvider(dir.path(), "p");
        ASSERT_TRUE(choice.provider) << choice.refusal.toStdString();
        useProvider(state.source, *choice.provider);
        tilesdir = Paths(dir.path()).tilesDir("p");
        cache().make(nullptr);
    }
};

TEST_F(ProviderRun, APngAnswerIsCachedAsAJpegWithItsTransparentPixelsWhite) {
    choose(R"({"url": "http://t{switch:0,1}.provider.test/tms/{z}/{x}/{-y}.png"})");
    const Tile tile{15, 17424, 11360};
    ASSERT_EQ(fetch(transfers, tile), TileOutcome::usable);
    const QString file = Paths(dir.path()).tilesDir("p") + "15_17424_11360.jpg";
    QFile cached(file);
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cached.read(2) == QByteArray("\xff\xd8"));
    const QImage picture(file);
    ASSERT_EQ(picture.size(), QSize(256, 256));
    EXPECT_EQ(picture.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_NEAR(picture.pixelColor(100, 100).red(), (17424 * 37) % 200 + 20, 3);
    ASSERT_EQ(service.requests().size(), 1U);
    EXPECT_EQ(service.requests()[0].tile(), "15/17424/11360");  // the row counted from the south came back
    EXPECT_FALSE(QFileInfo::exists(Paths(dir.path()).tilesDir() + "15_17424_11360.jpg"));
}

// A transfer counter in front of the real download.
struct CountingDownload : UrlDownload {
    UrlDownload& real;
    int transfers = 0;
    explicit CountingDownload(UrlDownload& d) : real(d) {}
    DownloadResult download(const QString& address, const QString& file, Landing landing) override {
        ++transfers;
        return real.download(address, file, landing);
    }
};

// Offline, a name that does not resolve fails every try alike: each tile is asked once, and the run
// ends after the service's row of failures with the name in its message, where the retries and
// their waits took over a minute. A proxy name counts the same.
TEST_F(ProviderRun, ANameThatDoesNotResolveEndsTheRunWithoutRetries) {
    const struct {
        const char* proxy;
        const char* named;
    } cases[] = {{"", "tiles.invalid"}, {"http://proxy.invalid:3128", "proxy.invalid"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.proxy);
        host = RecordingHost();
        choose(R"({"url": "http://tiles.invalid/{z}/{x}/{y}.jpg"})");
        area("11.43", "48.22", "11.44", "48.21");
        state.source.net.firstRetry = std::chrono::seconds(1);  // as a run has it: retries would show
        const test::ProxyEnvironment proxy(QString::fromLatin1(c.proxy));
        CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, 1);
        CountingDownload counting(curl);
        const DownloadReport run = downloadCommand(state, host, counting);
        EXPECT_EQ(run.end, RunEnd::serviceFailed);
        EXPECT_EQ(counting.transfers, state.source.net.failuresInARow);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_TRUE(host.messages[0].text.contains(QLatin1String(c.named))) << host.messages[0].text.toStdString();
        EXPECT_TRUE(host.messages[0].text.contains("resolve")) << host.messages[0].text.toStdString();
    }
    EXPECT_FALSE(passingFailure("Could not resolve host: tiles.invalid"));
    EXPECT_FALSE(passingFailure("Couldn't resolve proxy name"));
    EXPECT_TRUE(passingFailure("Failed to connect to 127.0.0.1 port 1: Connection refused"));
    EXPECT_TRUE(passingFailure("Operation timed out after 30000 milliseconds"));
}

TEST_F(ProviderRun, AZoomAboveTheProvidersIsRefusedBeforeAnyRequest) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg", "max_zoom": 15})");
    area("11.43", "48.22", "11.44", "48.21");
    host.qualityChecked = true;
    const DownloadReport run = downloadCommand(state, host, downloader);
    EXPECT_EQ(run.end, RunEnd::providerRefused);
    EXPECT_EQ(run.cause, "The provider \"p\" has tiles up to zoom 15; this run needs zoom 16");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(ProviderRun, TheKeyNeverReachesTheWindow) {
    dir.write("providers/keys.txt", "p=TOPSECRET\n");
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg?key={apikey}"})");
    service.answer(15, 17424, 11360, {"virus", "jpeg"});
    QStringList shown;
    host.onVerification = [&shown](const QString& address) {
        shown << address;
        return CheckAnswer::continued;
    };
    ASSERT_EQ(fetch(transfers, {15, 17424, 11360}), TileOutcome::usable);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "http://provider.test/xyz/15/17424/11360.jpg?key=***");
    EXPECT_TRUE(service.requests()[0].url.endsWith("key=TOPSECRET"));  // the service has it
    QStringList everything = host.verifications + host.navigated + host.notices;
    for (const auto& message : host.messages) everything << message.text;
    EXPECT_FALSE(everything.join('\n').contains("TOPSECRET")) << everything.join('\n').toStdString();
}

// HTTPS: the fake's certificate is signed by a CA of the test's own, which only the CA file names.
TEST_F(ProviderRun, HttpsVerifiesTheCertificateAgainstTheCaFile) {
    QTemporaryDir certDir;
    const TestCertificates certificates = makeTestCertificates(certDir.path());
    ASSERT_TRUE(certificates.made);
    FakeTileService::Options options;
    options.tlsCert = certificates.cert;
    options.tlsKey = certificates.key;
    FakeTileService secure(options);
    ASSERT_TRUE(secure.started());
    choose(
        R"({"url": "https://tiles.provider.test/xyz/{z}/{x}/{y}.jpg", "custom-http-headers": {"Referer": "https://x.test/"}})");
    const Tile tile{15, 17424, 11360};

    state.source.cafile = certificates.ca;
    CurlDownload verified([this] { host.yield(); }, DownloadLimits{}, 1);
    verified.useRules(requestrules(state.source));
    ReadAhead verifiedTransfers(verified);
    ASSERT_EQ(fetch(verifiedTransfers, tile), TileOutcome::usable);
    ASSERT_EQ(secure.requests().size(), 1U);
    EXPECT_EQ(secure.requests()[0].url, "https://tiles.provider.test/xyz/15/17424/11360.jpg");
    EXPECT_EQ(secure.requests()[0].agent, "TileScenery/" TS_VERSION);

    // Without the CA file the certificate is not trusted: the run ends, naming the host.
    QFile::remove(Paths(dir.path()).tilesDir("p") + "15_17424_11360.jpg");
    state.source.cafile.clear();
    qunsetenv("CURL_CA_BUNDLE");
    area("11.43", "48.22", "11.44", "48.21");
    CurlDownload unverified([this] { host.yield(); }, DownloadLimits{}, 1);
    unverified.useRules(requestrules(state.source));
    const DownloadReport run = downloadCommand(state, host, unverified);
    EXPECT_EQ(run.end, RunEnd::certificateFailed);
    EXPECT_TRUE(run.cause.contains("certificate of tiles.provider.test")) << run.cause.toStdString();
    EXPECT_EQ(secure.requests().size(), 1U);  // the handshake failed: no request was made
}

// An https provider that sends its tiles on to plain http ends the run at once, saying so; a key
// in its host name is masked in every text, as in addresses.
TEST_F(ProviderRun, HttpsSentOnToHttpEndsTheRunAtOnceAndAKeyInTheHostIsMasked) {
    QTemporaryDir certDir;
    const TestCertificates certificates = makeTestCertificates(certDir.path());
    ASSERT_TRUE(certificates.made);
    FakeTileService::Options options;
    options.tlsCert = certificates.cert;
    options.tlsKey = certificates.key;
    FakeTileService secure(options);
    ASSERT_TRUE(secure.started());
    dir.write("providers/keys.txt", "p=TopSecret\n");
    choose(R"({"url": "https://{apikey}.provider.test/xyz/{z}/{x}/{y}.jpg"})");
    secure.answerAll({"downgrade"});
    area("11.43", "48.22", "11.44", "48.21");
    CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, 1);
    const auto run = [&](const QString& cafile) {
        state.source.cafile = cafile;
        curl.useRules(requestrules(state.source));
        host.messages.clear();
        host.statuses.clear();
        return downloadCommand(state, host, curl);
    };
    const DownloadReport downgraded = run(certificates.ca);
    EXPECT_EQ(downgraded.end, RunEnd::certificateFailed);
    EXPECT_EQ(downgraded.cause, "***.provider.test redirected an https request to plain http, which is refused");
    EXPECT_EQ(secure.requests().size(), 1U);  // asked once, never again
    // Without the CA file, the certificate's failure names the host, its key masked.
    qunsetenv("CURL_CA_BUNDLE");
    const DownloadReport untrusted = run(QString());
    EXPECT_EQ(untrusted.end, RunEnd::certificateFailed);
    EXPECT_TRUE(untrusted.cause.startsWith("The certificate of ***.provider.test")) << untrusted.cause.toStdString();
    QStringList everything = host.statuses + QStringList{downgraded.cause, downgraded.lastFailure, untrusted.cause};
    for (const auto& message : host.messages) everything << message.text;
    EXPECT_FALSE(everything.join('\n').contains("topsecret", Qt::CaseInsensitive))
        << everything.join('\n').toStdString();
}

// An answer with the provider's no-tile header is no tile: filled from the parent, recorded as
// filled, never cached as a whole tile.
TEST_F(ProviderRun, ANoTileAnswerIsFilledFromItsParent) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg", "no_tile_header": {"X-Tile-Info": ["no-tile"]}})");
    service.answer(15, 17425, 11361, {"notile"});
    area("11.43", "48.22", "11.44", "48.21");
    CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, 1);
    curl.useRules(requestrules(state.source));
    const DownloadReport run = downloadCommand(state, host, curl);
    EXPECT_EQ(run.end, RunEnd::complete);
    EXPECT_EQ(run.filled, 1);
    EXPECT_EQ(run.fetched, 63);
    EXPECT_TRUE(service.requestedTiles().contains("14/8712/5680"));  // its parent
    const QString file = tilesdir + "15_17425_11361.jpg";
    EXPECT_NE(dir.read("TilesCache/p/15_17425_11361.jpg"), service.tileJpeg(15, 17425, 11361));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(dir.read("TilesCache/p/filled_tiles.txt").contains("15_17425_11361"));
}

// A provider's answer is a tile only as a whole picture of 256 x 256: one cut off is asked for
// again after the back-off, like a JPEG that does not load; one of another size is a refusal.
TEST_F(ProviderRun, AnAnswerIsATileOnlyAsAWholePictureOf256Pixels) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.png"})");
    const Tile tile{15, 17424, 11360};
    const struct {
        QStringList answers;
        TileOutcome outcome;
        int requests;
    } cases[] = {
        {{"tilepng"}, TileOutcome::usable, 1},          {{"cutpng", "tilepng"}, TileOutcome::usable, 2},
        {{"cutpng"}, TileOutcome::failed, 5},           {{"cutjpeg"}, TileOutcome::failed, 5},
        {{"pngsize:512"}, TileOutcome::refused, 1},     {{"pngsize:128"}, TileOutcome::refused, 1},
        {{"sizedjpeg:30000"}, TileOutcome::refused, 1}, {{"page"}, TileOutcome::refused, 1},
    };
    for (const auto& c : cases) {
        const std::string label = c.answers.join(',').toStdString();
        service.reset();
        service.answerAll(c.answers);
        QFile::remove(cached(tile));
        CurlDownload fresh([this] { host.yield(); });
        ReadAhead freshTransfers(fresh);
        EXPECT_EQ(fetch(freshTransfers, tile), c.outcome) << label;
        EXPECT_EQ(cache().has(tile), c.outcome == TileOutcome::usable) << label;
        EXPECT_EQ(int(service.requests().size()), c.requests) << label;
    }
}

// Nothing is asked below the provider's lowest zoom: a tile it has not stays missing.
TEST_F(ProviderRun, NoParentIsAskedForBelowTheProvidersLowestZoom) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg", "min_zoom": 15})");
    EXPECT_EQ(fillfromparent(state.source, control, host, transfers, cache(), {15, 17424, 11360}),
              TileOutcome::missing);
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(fillfromparent(state.source, control, host, transfers, cache(), {16, 34848, 22720}), TileOutcome::usable);
    EXPECT_EQ(service.requestedTiles(), QStringList{"15/17424/11360"});
}

// A provider that answers 429 with Retry-After is asked again after the wait it named, and the
// tile then counts as fetched.
TEST_F(ProviderRun, A429IsAskedAgainAfterItsRetryAfter) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg"})");
    service.answer(15, 17424, 11360, {"status:429:1", "jpeg"});
    CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, 1);
    curl.useRules(requestrules(state.source));
    QElapsedTimer fetching;
    fetching.start();
    ASSERT_EQ(fetch(curl, {15, 17424, 11360}), TileOutcome::usable);
    // The fetch waited the second it was told (a busy machine makes it longer, never shorter).
    EXPECT_GE(fetching.elapsed(), 1000);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(dir.read("TilesCache/p/15_17424_11360.jpg"), service.tileJpeg(15, 17424, 11360));
}

// A cancel during the provider's pace ends the run at once, as during the run's own: nothing is
// asked after it.
TEST_F(ProviderRun, ACancelDuringTheProvidersPaceEndsTheRunAtOnce) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg", "requests_per_second": 0.05})");
    area("11.43", "48.22", "11.44", "48.21");
    int yields = 0;
    host.onYield = [&] {
        if (state.runInProgress && !host.countTexts.empty() && ++yields > 10) backgroundPressed(state, host);
    };
    CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, 4);
    curl.useRules(requestrules(state.source));
    EXPECT_EQ(downloadCommand(state, host, curl).end, RunEnd::cancelled);
    EXPECT_EQ(service.requests().size(), 1U);
}

// The provider's pace holds for the whole run with 8 connections, the requests ahead included;
// its max_connections caps the connections.
TEST_F(ProviderRun, RequestsPerSecondHoldWithEightConnections) {
    choose(R"({"url": "http://provider.test/xyz/{z}/{x}/{y}.jpg", "requests_per_second": 20})");
    state.source.connections = 8;
    EXPECT_EQ(state.source.runConnections(), 8);
    area("11.43", "48.22", "11.44", "48.21");
    CurlDownload curl([this] { host.yield(); }, DownloadLimits{}, state.source.runConnections());
    curl.useRules(requestrules(state.source));
    ASSERT_EQ(downloadCommand(state, host, curl).end, RunEnd::complete);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 64U);
    // At most 21 requests within one second (20 intervals), and room for two arrivals a busy
    // machine held back; eight connections without the pace would send them in a rush.
    EXPECT_LE(FakeTileService::mostWithin(requests, 1.0), 21 + 2);

    state.source.row.maxConnections = 3;
    EXPECT_EQ(state.source.runConnections(), 3);
    state.source.row.maxConnections = 0;
    EXPECT_EQ(state.source.runConnections(), 8);
}

}  // namespace
}  // namespace ts::test

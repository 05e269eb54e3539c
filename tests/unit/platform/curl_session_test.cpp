// The downloader as part of the browser session: the User-Agent it sends, and the cookies it
// takes from the service's answers and gives back, in step with what others put into the session.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/platform/curl_download.h"
#include "core/platform/web_session.h"
#include "fake_tile_service.h"
#include "qt_print.h"

namespace ts {
namespace {

using test::FakeTileService;

const QString tileAddress = QStringLiteral("http://khm1.google.com/kh?v=55&x=17424&y=11360&z=15");
const QString otherHost = QStringLiteral("http://khm3.google.com/kh?v=55&x=17425&y=11360&z=15");

Cookie browserCookie(const QString& value) {
    Cookie c;
    c.domain = ".google.com";
    c.name = "FROM_BROWSER";
    c.value = value;
    return c;
}

struct CurlSession : ::testing::Test {
    FakeTileService service;
    QTemporaryDir dir;
    QString target = dir.filePath("tile.jpg");
    void SetUp() override {
        ASSERT_TRUE(service.started());
        service.behave({.guardAfter = 100});  // the service hands out its session cookie
    }
};

TEST_F(CurlSession, SendsTheBrowserUserAgentWithOrWithoutASession) {
    WebSession session;
    session.setUserAgent("Mozilla/5.0 (test) like a browser");
    CurlDownload alone;
    alone.download(tileAddress, target);
    CurlDownload joined;
    joined.useSession(session);
    joined.download(tileAddress, target);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].agent, browserUserAgent());
    EXPECT_EQ(requests[1].agent, "Mozilla/5.0 (test) like a browser");
    EXPECT_TRUE(requests[0].refused.isEmpty());
}

TEST_F(CurlSession, CookiesOfTheServiceGoIntoTheSessionAndOutWithEveryLaterRequest) {
    WebSession session(dir.filePath("cookies.txt"));
    CurlDownload download;
    download.useSession(session);
    download.download(tileAddress, target);
    ASSERT_EQ(session.cookies().size(), 1u);
    const Cookie given = session.cookies()[0];
    EXPECT_EQ(given.name, FakeTileService::sessionCookie);
    EXPECT_EQ(given.domain, ".google.com");
    EXPECT_EQ(WebSession(session.file()).cookies(), session.cookies());  // saved at once

    // Others (the verification window) add a cookie between two transfers.
    session.set({browserCookie("1")});
    download.download(otherHost, target);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].cookies.isEmpty());
    EXPECT_TRUE(requests[1].cookies.contains(QStringLiteral("%1=%2").arg(given.name, given.value)))
        << requests[1].cookies.toStdString();
    EXPECT_TRUE(requests[1].cookies.contains("FROM_BROWSER=1")) << requests[1].cookies.toStdString();

    // A cookie the session loses is not sent again.
    session.remove(browserCookie("1"));
    download.download(tileAddress, target);
    EXPECT_FALSE(service.requests().back().cookies.contains("FROM_BROWSER"));
    EXPECT_EQ(session.cookies().size(), 1u);
}

// Only what a request's host would receive goes into libcurl's store; the rest stays in the
// session, untouched by what the transfers change.
TEST_F(CurlSession, EachHostGetsOnlyItsCookiesAndTheSessionKeepsTheOthers) {
    WebSession session;
    Cookie own = browserCookie("own");
    own.domain = "khm1.google.com";  // this host only
    Cookie elsewhere = browserCookie("elsewhere");
    elsewhere.domain = "mt5.google.com";
    elsewhere.name = "ELSEWHERE";
    session.set({own, elsewhere});
    CurlDownload download;
    download.useSession(session);
    download.download(tileAddress, target);  // the service sets its session cookie on .google.com
    download.download(otherHost, target);
    download.download(QStringLiteral("http://mt5.google.com/vt/lyrs=s&x=1&y=1&z=2"), target);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].cookies.contains("FROM_BROWSER=own")) << requests[0].cookies.toStdString();
    EXPECT_FALSE(requests[0].cookies.contains("ELSEWHERE"));
    EXPECT_FALSE(requests[1].cookies.contains("FROM_BROWSER=own")) << requests[1].cookies.toStdString();
    EXPECT_TRUE(requests[1].cookies.contains(FakeTileService::sessionCookie)) << requests[1].cookies.toStdString();
    EXPECT_TRUE(requests[2].cookies.contains("ELSEWHERE=elsewhere")) << requests[2].cookies.toStdString();
    EXPECT_EQ(session.cookies().size(), 3u);  // both of the browser's and the service's
}

TEST_F(CurlSession, ACookieThatArrivesWhileATransferRunsIsNeitherLostNorLeftBehind) {
    service.behave({.delayMs = 300, .guardAfter = 100});
    WebSession session;
    bool added = false;
    // The window's events run while the transfer waits; the browser may set a cookie then.
    CurlDownload download([&] {
        if (!added) added = session.set({browserCookie("during")});
    });
    download.useSession(session);
    download.download(tileAddress, target);
    ASSERT_TRUE(added);
    EXPECT_EQ(session.cookies().size(), 2u);  // the service's and the browser's
    download.download(tileAddress, target);
    EXPECT_TRUE(service.requests().back().cookies.contains("FROM_BROWSER=during"))
        << service.requests().back().cookies.toStdString();
}

// The fake service refuses as a real one does, with the page that asks for a human check.
TEST_F(CurlSession, TheServiceRefusesTooManyRequestsAndClientsThatAreNoBrowser) {
    const struct {
        FakeTileService::Behaviour behaviour;
        const char* agent;
        const char* refused;  // of the four requests, in order: "" served, else the reason
    } cases[] = {
        {{.perSecond = 2}, nullptr, ",,rate,rate"},
        {{.guardAfter = 100}, "TileScenery/2.7", "agent,agent,agent,agent"},
        {{.guardAfter = 2}, nullptr, ",,guard,guard"},
    };
    for (const auto& c : cases) {
        service.reset();
        service.behave(c.behaviour);
        WebSession session;
        if (c.agent) session.setUserAgent(c.agent);
        CurlDownload download;
        download.useSession(session);
        QStringList refused;
        for (int i = 0; i < 4; ++i) {
            download.download(tileAddress, target);
            QFile answer(target);
            ASSERT_TRUE(answer.open(QIODevice::ReadOnly));
            const QByteArray body = answer.readAll();
            refused << service.requests().back().refused;
            EXPECT_EQ(body.contains("virus"), !refused.back().isEmpty()) << c.refused << " " << i;
        }
        EXPECT_EQ(refused.join(','), c.refused);
    }
}

}  // namespace
}  // namespace ts

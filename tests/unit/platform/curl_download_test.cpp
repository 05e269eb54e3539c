#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <QThread>
#include <optional>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "core/platform/curl_download.h"
#include "fake_tile_service.h"
#include "qt_print.h"
#include "write_limit.h"

namespace ts {
namespace {

const QString tileAddress = QStringLiteral("http://khm1.google.com/kh?v=55&x=17424&y=11360&z=15");

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CurlDownloadTest : ::testing::Test {
    test::FakeTileService service;
    QTemporaryDir dir;
    QString target = dir.filePath("15_17424_11360.jpg");
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    void SetUp() override { ASSERT_TRUE(service.started()); }
};

TEST_F(CurlDownloadTest, SavesTheWholeAnswerThroughTheProxy) {
    CurlDownload download;
    const DownloadResult result = download.download(tileAddress, target);
    EXPECT_TRUE(result.complete());
    EXPECT_TRUE(result.failure.isEmpty());
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
    EXPECT_EQ(files(), QStringList{"15_17424_11360.jpg"});
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].url, tileAddress);  // the proxy saw the whole address
}

TEST_F(CurlDownloadTest, SavesTheBodyOfAnErrorStatusWithTheStatusAndTheWaitItAsksFor) {
    const struct {
        const char* answer;
        long status;
        int retryAfterAtLeast, retryAfterAtMost;  // -1: no Retry-After
        QByteArray body;
    } cases[] = {
        {"notfound", 404, -1, -1, "Tile not found"},
        {"status:429:7", 429, 7, 7, "the service is busy"},
        {"status:503", 503, -1, -1, "the service is busy"},
        {"status:503:date30", 503, 25, 30, "the service is busy"},  // an HTTP date 30 s ahead
        {"errjpeg:404", 404, -1, -1, {}},
        {"jpeg", 200, -1, -1, {}},
    };
    CurlDownload download;
    for (const auto& c : cases) {
        service.answerAll({c.answer});
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_TRUE(result.complete()) << c.answer;
        EXPECT_EQ(result.status, c.status) << c.answer;
        EXPECT_GE(result.retryAfter, c.retryAfterAtLeast) << c.answer;
        EXPECT_LE(result.retryAfter, c.retryAfterAtMost) << c.answer;
        EXPECT_EQ(contentOf(target), c.body.isEmpty() ? service.tileJpeg(15, 17424, 11360) : c.body) << c.answer;
    }
}

TEST_F(CurlDownloadTest, ATransferThatDoesNotCompleteLeavesNoFile) {
    const struct { const char* answer; } cases[] = {{"broken"}, {"nothing"}, {"stall:3"}};
    DownloadLimits limits;
    limits.stall = std::chrono::seconds(1);
    limits.connect = std::chrono::seconds(5);
    CurlDownload download({}, limits);
    for (const auto& c : cases) {
        service.answerAll({c.answer});
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_FALSE(result.complete()) << c.answer;
        EXPECT_FALSE(result.failure.isEmpty()) << c.answer;
        EXPECT_FALSE(QFile::exists(target)) << c.answer;
        EXPECT_TRUE(files().isEmpty()) << c.answer << ": " << files().join(' ').toStdString();
    }
    // The handle works on after a failed transfer.
    service.answerAll({"jpeg"});
    EXPECT_TRUE(download.download(tileAddress, target).complete());
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
}

TEST_F(CurlDownloadTest, AnAnswerLongerThan4MiBIsAFailedTransferWithOrWithoutALength) {
    // 2 bytes of JPEG magic, then the body: one byte over the cap, and just within it.
    const qint64 cap = 4 * 1024 * 1024;
    const struct {
        QString answer;
        bool complete;
    } cases[] = {
        {QStringLiteral("big:%1").arg(cap - 1), false},
        {QStringLiteral("unsized:%1").arg(cap - 1), false},
        {QStringLiteral("unsized:%1").arg(cap - 2), true},
    };
    CurlDownload download;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        service.answerAll({c.answer});
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_EQ(result.complete(), c.complete);
        EXPECT_EQ(QFile::exists(target), c.complete);
        if (!c.complete) {
            EXPECT_TRUE(result.failure.contains("longer than 4194304 bytes")) << result.failure.toStdString();
            EXPECT_NE(result.end, TransferEnd::unwritable);
            EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
        }
        QFile::remove(target);
    }
}

TEST_F(CurlDownloadTest, TransfersBegunTogetherRunAtOnceAndLandOnlyWhenFinished) {
    service.answerAll({"slow:300"});
    CurlDownload download({}, {}, 4);
    ASSERT_EQ(download.connections(), 4);
    QStringList names;
    std::vector<Transfer> transfers;
    for (int i = 0; i < 4; ++i) {
        names << dir.filePath(QStringLiteral("%1.jpg").arg(i));
        transfers.push_back(download.begin(tileAddress, names.back()));
        ASSERT_TRUE(transfers.back());
    }
    // Nothing takes the target's name before it is finished.
    for (const QString& name : names) EXPECT_FALSE(QFile::exists(name));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(download.finish(std::move(transfers[i])).complete());
    transfers[3] = Transfer();  // dropped: abandoned
    EXPECT_EQ(files(), QStringList({"0.jpg", "1.jpg", "2.jpg"}));
    // Four answers of 300 ms each were waited for together: on more than one connection.
    QSet<QString> connections;
    for (const auto& request : service.requests()) connections << request.connection;
    EXPECT_GT(connections.size(), 1);
}

TEST_F(CurlDownloadTest, AFileThatCannotBeWrittenSaysSo) {
    CurlDownload download;
    const DownloadResult result = download.download(tileAddress, dir.filePath("no/such/dir/1.jpg"));
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.end, TransferEnd::unwritable);
    EXPECT_TRUE(result.failure.contains("1.jpg.part")) << result.failure.toStdString();
}

TEST_F(CurlDownloadTest, ADiskThatFillsUpIsSaidWithTheSystemsReason) {
    CurlDownload download;
    test::WriteLimit full(1024);
    if (!full.active()) GTEST_SKIP() << "no write limit on this system";
    const DownloadResult result = download.download(tileAddress, target);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.end, TransferEnd::unwritable);
    EXPECT_TRUE(result.failure.endsWith("could not be written: File too large")) << result.failure.toStdString();
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
}

TEST_F(CurlDownloadTest, ABrokenTransferLeavesAnOlderFileAsItWas) {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older");
    old.close();
    service.answerAll({"broken"});
    CurlDownload download;
    download.download(tileAddress, target);
    EXPECT_EQ(contentOf(target), "older");
    EXPECT_EQ(files(), QStringList{"15_17424_11360.jpg"});
}

TEST_F(CurlDownloadTest, AnAddressOfNoServiceOrNoAddressLeavesNoFile) {
    CurlDownload download;
    EXPECT_FALSE(download.download(QString(), target).complete());
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(service.requests().empty());
    const DownloadResult local = download.download(QStringLiteral("file:///etc/hostname"), target);  // web only
    EXPECT_FALSE(local.complete());
    EXPECT_FALSE(local.failure.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(CurlDownloadTest, KeepsOneConnectionForTheWholeRun) {
    CurlDownload download;
    for (int x = 0; x < 20; ++x) {
        download.download(QStringLiteral("http://khm%1.google.com/kh?v=1&x=%2&y=0&z=15").arg(x % 4).arg(x),
                          dir.filePath(QString::number(x)));
    }
    QSet<QString> connections;
    for (const auto& request : service.requests()) connections.insert(request.connection);
    EXPECT_EQ(service.requests().size(), 20u);
    EXPECT_EQ(connections.size(), 1);
}

TEST_F(CurlDownloadTest, LetsTheWindowWorkWhileATransferRuns) {
    int yields = 0;
    CurlDownload download([&yields] { ++yields; });
    service.answerAll({"slow:400"});
    download.download(tileAddress, target);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_GE(yields, 3);
}

#ifndef _WIN32
// A listener whose queue of connections is full: the system drops further connection requests, so
// a connect to it never completes.
struct BlackHole {
    int listener = -1;
    std::vector<int> waiting;
    int port = 0;
    BlackHole() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 0) != 0) return;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr*>(&address), size);
            waiting.push_back(s);
        }
        QThread::msleep(200);  // the queue fills
    }
    ~BlackHole() {
        for (int s : waiting) ::close(s);
        ::close(listener);
    }
};

// Services that hold a transfer without end: each is ended by its own limit, never by the service
// (which would go on for an hour), and leaves no file.
TEST_F(CurlDownloadTest, ATransferThatHangsEndsAtItsLimit) {
    using std::chrono::seconds;
    BlackHole hole;
    ASSERT_GT(hole.port, 0);
    const struct {
        const char* name;
        QString answer;  // empty: the black hole as the proxy
        seconds total, stall, connect;
        const char* says;
    } cases[] = {
        {"trickle, deadline", "trickle:0.2", seconds(2), seconds(60), seconds(10), "timed out"},
        {"trickle, speed floor", "trickle:0.2", seconds(60), seconds(1), seconds(10), "too slow"},
        {"silent, deadline", "silent", seconds(2), seconds(60), seconds(10), "timed out"},
        {"silent, speed floor", "silent", seconds(60), seconds(1), seconds(10), "too slow"},
        {"connect never completes", QString(), seconds(60), seconds(60), seconds(1), "Failed to connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<test::ProxyEnvironment> proxy;
        if (c.answer.isEmpty()) proxy.emplace(QStringLiteral("http://127.0.0.1:%1").arg(hole.port));
        service.answerAll({c.answer.isEmpty() ? QStringLiteral("jpeg") : c.answer});
        DownloadLimits limits;
        limits.total = c.total;
        limits.stall = c.stall;
        limits.connect = c.connect;
        CurlDownload download({}, limits);
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_FALSE(result.complete());
        EXPECT_TRUE(result.failure.contains(c.says, Qt::CaseInsensitive)) << result.failure.toStdString();
        EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    }
}
#endif

TEST_F(CurlDownloadTest, ACancelEndsTheTransferInFlightWithinAMoment) {
    service.answerAll({"silent"});
    int yields = 0;
    CurlDownload download([&yields] { ++yields; });
    download.cancelWhen([&yields] { return yields >= 4; });  // about 0.1 s into the transfer
    const DownloadResult result = download.download(tileAddress, target);
    EXPECT_EQ(result.end, TransferEnd::cancelled);
    EXPECT_FALSE(result.complete());
    EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
    // A tile that arrives within the grace after the cancel is still taken.
    service.answerAll({"slow:100"});
    const DownloadResult late = download.download(tileAddress, target);
    EXPECT_TRUE(late.complete());
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
}

TEST_F(CurlDownloadTest, ARedirectLoopEndsAfterFiveRedirects) {
    service.answerAll({"redirect"});
    CurlDownload download;
    const DownloadResult result = download.download(tileAddress, target);
    EXPECT_FALSE(result.complete());
    EXPECT_TRUE(result.failure.contains("redirect", Qt::CaseInsensitive)) << result.failure.toStdString();
    EXPECT_EQ(service.requests().size(), 6u);
}

#ifndef _WIN32
// A link under the temporary name (left by someone, or dangling) is replaced, never written through.
TEST_F(CurlDownloadTest, TheTemporaryFileIsNeverWrittenThroughALink) {
    QTemporaryDir outside;
    const QString victim = outside.filePath("victim.txt");
    for (const bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        if (!dangling) {
            QFile file(victim);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        QFile::remove(target);
        ASSERT_TRUE(QFile::link(victim, target + ".part"));
        CurlDownload download;
        EXPECT_TRUE(download.download(tileAddress, target).complete());
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
        EXPECT_EQ(QFile::exists(victim), !dangling);
        if (!dangling) {
            EXPECT_EQ(contentOf(victim), "keep me");
        }
    }
}
#endif

}  // namespace
}  // namespace ts

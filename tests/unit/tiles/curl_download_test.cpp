#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "core/platform/curl_download.h"
#include "fake_tile_service.h"
#include "qt_print.h"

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
    EXPECT_TRUE(result.complete);
    EXPECT_TRUE(result.failure.isEmpty());
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
    EXPECT_EQ(files(), QStringList{"15_17424_11360.jpg"});
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].url, tileAddress);  // the proxy saw the whole address
}

TEST_F(CurlDownloadTest, SavesTheBodyOfAnErrorStatusForTheFetchToJudge) {
    service.answerAll({"notfound"});
    CurlDownload download;
    EXPECT_TRUE(download.download(tileAddress, target).complete);
    EXPECT_EQ(contentOf(target), "Tile not found");
}

TEST_F(CurlDownloadTest, ATransferThatDoesNotCompleteLeavesNoFile) {
    const struct { const char* answer; } cases[] = {{"broken"}, {"nothing"}, {"stall:3"}};
    CurlDownload download({}, DownloadLimits{std::chrono::seconds(1), std::chrono::seconds(5)});
    for (const auto& c : cases) {
        service.answerAll({c.answer});
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_FALSE(result.complete) << c.answer;
        EXPECT_FALSE(result.failure.isEmpty()) << c.answer;
        EXPECT_FALSE(QFile::exists(target)) << c.answer;
        EXPECT_TRUE(files().isEmpty()) << c.answer << ": " << files().join(' ').toStdString();
    }
    // The handle works on after a failed transfer.
    service.answerAll({"jpeg"});
    EXPECT_TRUE(download.download(tileAddress, target).complete);
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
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
    EXPECT_FALSE(download.download(QString(), target).complete);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(service.requests().empty());
    const DownloadResult local = download.download(QStringLiteral("file:///etc/hostname"), target);  // web only
    EXPECT_FALSE(local.complete);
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

}  // namespace
}  // namespace ts

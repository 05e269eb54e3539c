/*
 * Checks CurlDownload against a fake tile service that records every request it receives. A
 * finished transfer lands under the target's name. One that breaks, stalls, passes 16 MiB or
 * cannot be written leaves no file, not even a partial one, and an older file stays as it was.
 * SetUp starts the service, and each test downloads into a fresh temporary directory whose files,
 * hidden ones included, are counted to catch leftovers. Later tests cover transfers begun
 * together, one connection kept across many downloads, and the callback run while a transfer
 * waits.
 */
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

// Gives empty bytes when the file cannot be opened, so a missing file never equals a non-empty
// answer.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CurlDownloadTest : ::testing::Test {
    test::FakeTileService service;
    QTemporaryDir dir;
    QString target = dir.filePath("15_17424_11360.jpg");
    // Hidden and system entries are listed too, so a leftover temporary file would show.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // Every test needs the fake service running, and a failed start stops the test here.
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
    // Short limits from DownloadLimits let the stalled answer fail within the test.
    CurlDownload download({}, DownloadLimits{std::chrono::seconds(1), std::chrono::seconds(5)});
    for (const auto& c : cases) {
        service.answerAll({c.answer});
        const DownloadResult result = download.download(tileAddress, target);
        EXPECT_FALSE(result.complete) << c.answer;
        EXPECT_FALSE(result.failure.isEmpty()) << c.answer;
        EXPECT_FALSE(QFile::exists(target)) << c.answer;
        // The directory must be empty after each failure: no target and no partial file.
        EXPECT_TRUE(files().isEmpty()) << c.answer << ": " << files().join(' ').toStdString();
    }
    // The handle works on after a failed transfer.
    service.answerAll({"jpeg"});
    EXPECT_TRUE(download.download(tileAddress, target).complete);
    EXPECT_EQ(contentOf(target), service.tileJpeg(15, 17424, 11360));
}

TEST_F(CurlDownloadTest, AnAnswerLongerThan16MiBIsAFailedTransferWithOrWithoutALength) {
    // 2 bytes of JPEG magic, then the body: one byte over the cap, and just within it.
    const qint64 cap = 16 * 1024 * 1024;
    // With 2 bytes of magic, "big:" and "unsized:" of cap - 1 give cap + 1 bytes, one over the
    // cap, and fail whether or not a length is announced. "unsized:" of cap - 2 gives exactly cap
    // bytes and is accepted.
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
        EXPECT_EQ(result.complete, c.complete);
        EXPECT_EQ(QFile::exists(target), c.complete);
        if (!c.complete) {
            EXPECT_TRUE(result.failure.contains("longer than 16777216 bytes")) << result.failure.toStdString();
            EXPECT_FALSE(result.unwritable);
            EXPECT_TRUE(files().isEmpty()) << files().join(' ').toStdString();
        }
        // Removing the target between rows keeps an accepted answer's file from counting against
        // the next row.
        QFile::remove(target);
    }
}

TEST_F(CurlDownloadTest, TransfersBegunTogetherRunAtOnceAndLandOnlyWhenFinished) {
    service.answerAll({"slow:300"});
    // The third argument sets the connection count. begin starts a transfer without waiting for
    // it, finish waits for one and returns its result, and abandon drops one.
    CurlDownload download({}, {}, 4);
    ASSERT_EQ(download.connections(), 4);
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << dir.filePath(QStringLiteral("%1.jpg").arg(i));
        ASSERT_TRUE(download.begin(tileAddress, names.back()));
    }
    // Nothing takes the target's name before it is finished.
    for (const QString& name : names) EXPECT_FALSE(QFile::exists(name));
    for (const QString& name : names.mid(0, 3)) EXPECT_TRUE(download.finish(name).complete);
    // The abandoned fourth target never appears, and no part file of it remains.
    download.abandon(names[3]);
    EXPECT_EQ(files(), QStringList({"0.jpg", "1.jpg", "2.jpg"}));
    // Four answers of 300 ms each were waited for together: on more than one connection.
    QSet<QString> connections;
    for (const auto& request : service.requests()) connections << request.connection;
    EXPECT_GT(connections.size(), 1);
}

TEST_F(CurlDownloadTest, AFileThatCannotBeWrittenSaysSo) {
    CurlDownload download;
    // The target's directory does not exist, so its part file cannot be opened. The failure names
    // that part file and sets unwritable.
    const DownloadResult result = download.download(tileAddress, dir.filePath("no/such/dir/1.jpg"));
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.unwritable);
    EXPECT_TRUE(result.failure.contains("1.jpg.part")) << result.failure.toStdString();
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
    // An empty address sends nothing to the service.
    EXPECT_FALSE(download.download(QString(), target).complete);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(service.requests().empty());
    // A file address is refused without writing the target.
    const DownloadResult local = download.download(QStringLiteral("file:///etc/hostname"), target);  // web only
    EXPECT_FALSE(local.complete);
    EXPECT_FALSE(local.failure.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(CurlDownloadTest, KeepsOneConnectionForTheWholeRun) {
    CurlDownload download;
    for (int x = 0; x < 20; ++x) {
        // Twenty downloads over four host names all travel over one connection to the fake
        // service.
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
    // The callback runs while a transfer waits, and a 400 ms answer must call it at least three
    // times.
    CurlDownload download([&yields] { ++yields; });
    service.answerAll({"slow:400"});
    download.download(tileAddress, target);
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_GE(yields, 3);
}

}  // namespace
}  // namespace ts

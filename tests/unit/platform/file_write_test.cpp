#include "core/platform/file_write.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "qt_print.h"
#include "write_limit.h"

namespace ts {
namespace {

struct FileWrite : ::testing::Test {
    QTemporaryDir dir;
    QString file = dir.filePath("record.txt");
    QByteArray old = "the old text\r\n";

    void SetUp() override {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(old);
    }
    QByteArray text() const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(FileWrite, ReplacesWholeOrLeavesTheOldFileWithTheSystemsReason) {
    ASSERT_EQ(replaceFile(file, "new\r\n"), std::nullopt);
    EXPECT_EQ(text(), "new\r\n");
    old = "new\r\n";

    // A disk that fills in the middle of the write: the old file stays, nothing is left beside it.
    const QByteArray big(64 * 1024, 'x');
    test::WriteLimit full(16 * 1024);
    if (!full.active()) GTEST_SKIP() << "no write limit on this system";
    const auto problem = replaceFile(file, big);
    ASSERT_TRUE(problem);
    EXPECT_EQ(*problem, QDir::toNativeSeparators(file) + ": File too large");
    EXPECT_EQ(text(), old);
    EXPECT_EQ(files(), QStringList{"record.txt"});
}

TEST_F(FileWrite, AFailedAppendSaysWhyAndKeepsWhatWasThere) {
    ASSERT_EQ(appendToFile(file, "more\r\n"), std::nullopt);
    EXPECT_EQ(text(), old + "more\r\n");
    const qint64 size = QFile(file).size();
    test::WriteLimit full(static_cast<std::uint64_t>(size) + 4);
    if (!full.active()) GTEST_SKIP() << "no write limit on this system";
    const auto problem = appendToFile(file, "a line too long\r\n");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->endsWith(": File too large")) << problem->toStdString();
    EXPECT_TRUE(text().startsWith(old + "more\r\n"));
}

TEST_F(FileWrite, TheSideNameIsItsOwnAndAPrivateFileIsTheOwnersAlone) {
    // A fixed side name would be shared with a second copy, or blocked as here.
    ASSERT_TRUE(QDir().mkdir(file + ".new"));
    ASSERT_EQ(replaceFile(file, "new\r\n", FileAccess::ownerOnly), std::nullopt);
    EXPECT_EQ(text(), "new\r\n");
#ifndef _WIN32
    EXPECT_EQ(QFile(file).permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
#endif
    EXPECT_EQ(files(), QStringList{"record.txt"});
}

TEST_F(FileWrite, AScratchFolderHoldsTheSideNameAndNothingStaysInIt) {
    const QString scratch = dir.filePath("scratch/");
    // Without the folder there is nowhere to write: the old file stays, and the file is named.
    const auto nowhere = replaceFile(file, "new\r\n", FileAccess::everyone, scratch);
    ASSERT_TRUE(nowhere);
    EXPECT_TRUE(nowhere->startsWith(QDir::toNativeSeparators(file) + ": ")) << nowhere->toStdString();
    EXPECT_EQ(text(), old);

    ASSERT_TRUE(QDir().mkdir(scratch));
    ASSERT_EQ(replaceFile(file, "new\r\n", FileAccess::everyone, scratch), std::nullopt);
    EXPECT_EQ(text(), "new\r\n");
    EXPECT_TRUE(QDir(scratch).isEmpty());
    EXPECT_EQ(files(), QStringList{"record.txt"});
}

TEST_F(FileWrite, ADirectoryInTheWayIsReportedWithItsReason) {
    const QString taken = dir.filePath("taken");
    ASSERT_TRUE(QDir().mkpath(taken + "/inside"));
    const auto problem = replaceFile(taken, "x");
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith(QDir::toNativeSeparators(taken) + ": ")) << problem->toStdString();
    EXPECT_GT(problem->size(), taken.size() + 2);
    EXPECT_TRUE(QFileInfo(taken).isDir());
    EXPECT_EQ(files(), QStringList{"record.txt"});
}

}  // namespace
}  // namespace ts

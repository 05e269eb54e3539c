/*
 * Tests that InstanceLock admits one holder per program directory, however the directory's path is
 * spelled. The lock file lives inside that directory, not in a temporary directory. A read-only
 * directory can still be locked once, and dropping the lock removes its file.
 */
#include "core/app/instance_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ts {
namespace {

TEST(InstanceLock, OneCopyPerProgramDirectoryHoweverItIsNamed) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dist = root.filePath("dist");
    ASSERT_TRUE(QDir().mkpath(dist));
    ASSERT_TRUE(QDir().mkpath(root.filePath("other")));
    // The symlink, the ".." path and the trailing slash all resolve to dist, so each must be
    // refused while running holds the lock.
    ASSERT_TRUE(QFile::link(dist, root.filePath("link")));

    InstanceLock running(dist);
    ASSERT_TRUE(running.acquired());
    for (const QString& sameDir : {dist, root.filePath("link"), root.filePath("other/../dist"), dist + "/"}) {
        EXPECT_FALSE(InstanceLock(sameDir).acquired()) << sameDir.toStdString();
    }
    // A different directory is locked independently of dist.
    EXPECT_TRUE(InstanceLock(root.filePath("other")).acquired());
}

TEST(InstanceLock, TheLockLivesInTheProgramDirectorySoEveryTemporaryDirectoryFindsIt) {
    QTemporaryDir root;
    const QString dist = root.filePath("dist");
    ASSERT_TRUE(QDir().mkpath(dist));
    ASSERT_TRUE(QDir().mkpath(root.filePath("othertmp")));
    InstanceLock running(dist);
    ASSERT_TRUE(running.acquired());
    EXPECT_TRUE(QFile::exists(QDir(dist).filePath(InstanceLock::fileName())));
    // A second copy started by a service or a scheduled job with a temporary directory of its own.
    const QByteArray tmpdir = qgetenv("TMPDIR");
    // Pointing TMPDIR elsewhere imitates a second copy with its own temporary directory; the old
    // value is put back before the expectation is checked.
    qputenv("TMPDIR", root.filePath("othertmp").toLocal8Bit());
    const bool second = InstanceLock(dist).acquired();
    qputenv("TMPDIR", tmpdir);
    EXPECT_FALSE(second);
}

#ifndef _WIN32
TEST(InstanceLock, AReadOnlyProgramDirectoryIsStillLockedOnce) {
    // Root ignores permission bits, so the read-only setup would prove nothing.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
    QTemporaryDir dir;
    // Owner read and execute only, so no file can be created in the directory.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    {
        InstanceLock running(dir.path());
        EXPECT_TRUE(running.acquired());
        EXPECT_FALSE(InstanceLock(dir.path()).acquired());
    }
    // Both locks ended with the inner scope, so a fresh one succeeds.
    EXPECT_TRUE(InstanceLock(dir.path()).acquired());
    // Write permission is given back so QTemporaryDir can remove the directory.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
#endif

TEST(InstanceLock, TheLockEndsWithItsHolder) {
    QTemporaryDir dir;
    { InstanceLock first(dir.path()); }
    EXPECT_TRUE(InstanceLock(dir.path()).acquired());
    // Hidden is included so a dot-named lock file would be counted too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});  // the file goes with it
}

}  // namespace
}  // namespace ts

#include "core/app/instance_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace ts {
namespace {

TEST(InstanceLock, OneCopyPerProgramDirectoryHoweverItIsNamed) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dist = root.filePath("dist");
    ASSERT_TRUE(QDir().mkpath(dist));
    ASSERT_TRUE(QDir().mkpath(root.filePath("other")));
    ASSERT_TRUE(QFile::link(dist, root.filePath("link")));

    InstanceLock running(dist);
    ASSERT_TRUE(running.acquired());
    for (const QString& sameDir : {dist, root.filePath("link"), root.filePath("other/../dist"), dist + "/"}) {
        EXPECT_FALSE(InstanceLock(sameDir).acquired()) << sameDir.toStdString();
    }
    EXPECT_TRUE(InstanceLock(root.filePath("other")).acquired());
}

TEST(InstanceLock, TheLockEndsWithItsHolder) {
    QTemporaryDir dir;
    { InstanceLock first(dir.path()); }
    EXPECT_TRUE(InstanceLock(dir.path()).acquired());
}

}  // namespace
}  // namespace ts

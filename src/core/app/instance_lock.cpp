#include "core/app/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace ts {

namespace {

std::unique_ptr<QLockFile> lockAt(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);  // a lock is held only while its process lives
    lock->tryLock(0);
    return lock;
}

}  // namespace

InstanceLock::InstanceLock(const QString& basedir) {
    lock_ = lockAt(QDir(basedir).filePath(fileName()));
    if (lock_->error() == QLockFile::PermissionError || lock_->error() == QLockFile::UnknownError) {
        // The canonical path, so that a symbolic link to the directory or a path with "..", which
        // lead to the same files, find the same lock.
        const QFileInfo info(basedir);
        QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty()) canonical = info.absoluteFilePath();  // no such directory (yet)
        const QByteArray key = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        lock_ = lockAt(QDir::temp().filePath("tilescenery-" + QString::fromLatin1(key) + ".lock"));
    }
    acquired_ = lock_->isLocked();
}

}  // namespace ts

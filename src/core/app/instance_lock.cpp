#include "core/app/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace ts {

InstanceLock::InstanceLock(const QString& basedir) {
    // The canonical path, so that a symbolic link to the directory or a path with "..", which
    // lead to the same files, find the same lock.
    const QFileInfo info(basedir);
    QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty()) canonical = info.absoluteFilePath();  // no such directory (yet)
    const QByteArray key = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath("tilescenery-" + QString::fromLatin1(key) + ".lock"));
    lock_->setStaleLockTime(0);  // a lock is held only while its process lives
    acquired_ = lock_->tryLock(0);
}

}  // namespace ts

#include "core/app/instance_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace ts {

InstanceLock::InstanceLock(const QString& basedir) {
    const QString canonical = QFileInfo(basedir).absoluteFilePath();
    const QByteArray key = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath("tilescenery-" + QString::fromLatin1(key) + ".lock"));
    lock_->setStaleLockTime(0);  // a lock is held only while its process lives
    acquired_ = lock_->tryLock(0);
}

}  // namespace ts

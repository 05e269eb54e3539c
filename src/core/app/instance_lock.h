#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace ts {

// Keeps a second copy of the tool from running on the same program directory. The lock file lives
// in the program directory itself, so every copy finds it whatever its temporary directory and
// whichever path leads it there; the file goes when its holder ends. Only where the program
// directory cannot take a file (read-only) does the lock live in the system's temporary directory.
class InstanceLock {
public:
    explicit InstanceLock(const QString& basedir);
    // False when another running copy holds the program directory.
    bool acquired() const { return acquired_; }

    static QString fileName() { return QStringLiteral("tilescenery.lock"); }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

}  // namespace ts

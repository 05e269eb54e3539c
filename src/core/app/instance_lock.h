#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace ts {

// Keeps a second copy of the tool from running on the same program directory. The lock lives in
// the system's temporary directory, so the program directory stays as the user left it.
class InstanceLock {
public:
    explicit InstanceLock(const QString& basedir);
    // False when another running copy holds the program directory.
    bool acquired() const { return acquired_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = false;
};

}  // namespace ts

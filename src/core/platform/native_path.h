#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace ts {

// A path of ours as the file system's own: UTF-16 on Windows, the locale's encoding elsewhere
// (as QFile opens it), so std::filesystem renames and creates the file Qt reads and writes.
inline std::filesystem::path nativePath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

}  // namespace ts

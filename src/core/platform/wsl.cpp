/*
 * Tells from the files of a proc file system whether the program runs under WSL, and turns a path
 * under /mnt/<drive letter> into its Windows drive path.
 */
#include "core/platform/wsl.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace ts {

bool runsUnderWsl(const QString& proc) {
    for (const char* handler : {"WSLInterop", "WSLInterop-late"}) {
        if (QFileInfo::exists(proc + QStringLiteral("/sys/fs/binfmt_misc/") + QLatin1String(handler))) return true;
    }
    QFile release(proc + QStringLiteral("/sys/kernel/osrelease"));
    // A missing or unreadable osrelease counts as not WSL; the match ignores case.
    return release.open(QIODevice::ReadOnly) && release.readAll().toLower().contains("microsoft");
}

std::optional<QString> wslWindowsPath(const QString& path) {
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!path.startsWith(QLatin1Char('/')) || parts.size() < 2 || parts[0] != QStringLiteral("mnt")) {
        return std::nullopt;
    }
    const QString drive = parts[1].toUpper();
    if (drive.size() != 1 || drive[0] < QLatin1Char('A') || drive[0] > QLatin1Char('Z')) return std::nullopt;
    // A "." or ".." anywhere refuses the whole path, so /mnt/c/a/../b gives nothing.
    if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) return std::nullopt;
    QString windows = drive + QLatin1Char(':');
    // For example, /mnt/d//Tiles splits to mnt, d, Tiles and gives D:\Tiles, while /mnt/d alone
    // gives D:.
    for (const QString& part : parts.mid(2)) windows += QLatin1Char('\\') + part;
    return windows;
}

}  // namespace ts

/*
 * Emulates a Windows program directory with flat names: each Windows path, drive and backslashes
 * included, is one entry of a scratch directory that stays current while the object lives. The
 * constructor seeds the shipped source files and an empty temp directory. read, write and exists
 * reach entries by their absolute scratch path, and layOut rebuilds the real tree from the names.
 */
#include "windows_program_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ts::test {

WindowsProgramDir::WindowsProgramDir(const QString& basedir) : previous_(QDir::currentPath()), basedir_(basedir) {
    QDir::setCurrent(scratch_.path());
    const QDir source(QStringLiteral(TS_DIST_DIR "/source"));
    for (const QString& name : source.entryList(QDir::Files)) {
        QFile::copy(source.filePath(name), path(QStringLiteral("source\\") + name));
    }
    QDir(scratch_.path()).mkdir(path(QStringLiteral("temp")));
}

WindowsProgramDir::~WindowsProgramDir() { QDir::setCurrent(previous_); }

void WindowsProgramDir::write(const QString& relative, const QByteArray& content) const {
    QFile file(scratch_.filePath(path(relative)));
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}

QByteArray WindowsProgramDir::read(const QString& relative) const {
    QFile file(scratch_.filePath(path(relative)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WindowsProgramDir::exists(const QString& relative) const {
    return QFileInfo::exists(scratch_.filePath(path(relative)));
}

QStringList WindowsProgramDir::names() const {
    return QDir(scratch_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool WindowsProgramDir::layOut(const QString& driveC) const {
    for (const QString& name : names()) {
        if (!name.startsWith(QStringLiteral("C:\\"))) return false;
        // Example: C:\Tool\temp\a.bmp loses its first three characters, C:\, and becomes
        // driveC/Tool/temp/a.bmp.
        const QString target =
            driveC + QLatin1Char('/') + name.mid(3).split(QLatin1Char('\\'), Qt::SkipEmptyParts).join('/');
        const QString source = scratch_.filePath(name);
        if (QFileInfo(source).isDir()) {
            if (!QDir().mkpath(target)) return false;
            continue;
        }
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so any file already at the target is removed first.
        QFile::remove(target);
        if (!QFile::copy(source, target)) return false;
    }
    return true;
}

}  // namespace ts::test

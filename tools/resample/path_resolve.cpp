#include "path_resolve.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace resample {

namespace {

// The one entry of `directory` named `part` in some letter case; empty when none or several.
QString entryInAnyCase(const QString& directory, const QString& part) {
    const QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    QString found;
    for (const QString& entry : entries) {
        if (entry.compare(part, Qt::CaseInsensitive) != 0) continue;
        if (!found.isEmpty()) return QString();
        found = entry;
    }
    return found;
}

}  // namespace

QString resolvePath(const QString& directory, const QString& name) {
    QString combined = directory.isEmpty() || QDir::isAbsolutePath(name) ? name : directory + QLatin1Char('/') + name;
    combined.replace(QLatin1Char('\\'), QLatin1Char('/'));
    combined = QDir::cleanPath(combined);
    if (QFileInfo::exists(combined)) return combined;

    // Walk the path part by part from its root (or the working directory).
    const bool absolute = QDir::isAbsolutePath(combined);
    QStringList parts = combined.split(QLatin1Char('/'));
    QString current;
    if (absolute) {
        current = parts.takeFirst() + QLatin1Char('/');  // "" for "/", "C:" for "C:/"
    }
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        const QString base = current.isEmpty() ? QStringLiteral(".") : current;
        QString next = current + part;
        if (!QFileInfo::exists(next)) {
            const QString entry = part == QLatin1String("..") ? QString() : entryInAnyCase(base, part);
            if (entry.isEmpty()) return QString();
            next = current + entry;
        }
        current = next + QLatin1Char('/');
    }
    current.chop(1);
    return current;
}

}  // namespace resample

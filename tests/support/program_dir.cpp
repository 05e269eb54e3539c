/*
 * Builds a throwaway program folder named Tool inside a QTemporaryDir: copies the source, Iview
 * and bin trees of the built dist where they exist, makes an empty temp folder and writes
 * maps.ini. write and read then work on paths relative to that folder.
 */
#include "program_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace ts::test {

namespace {

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(source);
        if (QFileInfo(source).isDir()) {
            QDir().mkpath(target);
        } else {
            // QFile::copy does not overwrite, so an existing target file stays as it is.
            QFile::copy(source, target);
        }
    }
}

}  // namespace

// root_ is declared before path_, so it exists when path_ is built from it.
ProgramDir::ProgramDir(const QString& mapsIni) : path_(root_.filePath(QStringLiteral("Tool"))) {
    const QString dist = QStringLiteral(TS_DIST_DIR);
    for (const char* sub : {"source", "Iview", "bin"}) {
        if (QFileInfo(dist + "/" + sub).isDir()) copyTree(dist + "/" + sub, file(sub));
    }
    QDir().mkpath(file("temp"));
    QByteArray content;
    // A null mapsIni reads the shipped file; an empty but non-null one gives a maps.ini holding
    // only RATE=0.
    if (mapsIni.isNull()) {
        QFile dists(QStringLiteral(TS_SHIPPED_DIR "/maps.ini"));
        if (dists.open(QIODevice::ReadOnly)) content = dists.readAll();
    } else {
        content = mapsIni.toUtf8();
    }
    // Tests request at full speed from the fake service; the default pace has tests of its own.
    if (!content.isEmpty() && !content.endsWith('\n')) content += '\n';
    content += "RATE=0\n";
    // CR LF is first made LF so it does not become CR CR LF: "A\r\nB\n" turns into "A\nB\n", then
    // "A\r\nB\r\n".
    content.replace("\r\n", "\n").replace("\n", "\r\n");
    write("maps.ini", content);
}

// Missing parent folders are made first; when the open fails, nothing is written and nothing is
// reported.
void ProgramDir::write(const QString& relative, const QByteArray& content) const {
    QFileInfo info(file(relative));
    QDir().mkpath(info.path());
    QFile file(info.filePath());
    if (file.open(QIODevice::WriteOnly)) file.write(content);
}

QByteArray ProgramDir::read(const QString& relative) const {
    QFile file(this->file(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace ts::test

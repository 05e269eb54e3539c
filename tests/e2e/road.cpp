#include "road.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace ts::test {

namespace {

ProgramRun run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.closeWriteChannel();  // no terminal: a human check cannot be answered
    if (!process.waitForFinished(600000)) process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

}  // namespace

ProgramRun runCli(const ProgramDir& dir, const QStringList& arguments) {
    return run(QStringLiteral(TS_DIST_DIR "/tilescenery-cli"), QStringList{"--base", dir.path()} + arguments);
}

ProgramRun runBatch(const ProgramDir& dir, const QString& scenename) {
    return run(QStringLiteral(TS_PYTHON), {QStringLiteral(TS_BATCH_RUNNER), dir.path(), dir.file(scenename + ".bat")});
}

QString writeKml(const QString& directory, const QString& scenename, double west, double north, double east,
                 double south) {
    const QString path = QDir(directory).filePath(scenename + ".kml");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    const auto point = [](double lon, double lat) {
        return QStringLiteral("%1,%2,0").arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6);
    };
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><Placemark>\n"
                              "<name>%1</name><Polygon><outerBoundaryIs><LinearRing><coordinates>\n"
                              "  %2 %3 %4 %5 %2\n"
                              "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></Document></kml>\n")
                   .arg(scenename, point(west, north), point(east, north), point(east, south), point(west, south))
                   .toUtf8());
    return path;
}

QMap<QString, QByteArray> snapshot(const QString& directory) {
    QMap<QString, QByteArray> files;
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        files.insert(QDir(directory).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

QStringList crlfLines(const QByteArray& text) {
    QStringList lines = QString::fromLocal8Bit(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace ts::test

/*
 * Helpers for the end-to-end tests: running a scenery's batch file through the Python batch
 * runner, writing a KML file whose one ring spans a box, and taking a snapshot of a directory tree
 * as relative paths mapped to SHA-1 digests of file contents.
 */
#include "road.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace ts::test {

ProgramRun runBatch(const ProgramDir& dir, const QString& scenename) {
    // The runner gets the program directory and the full path of "<scenename>.bat" inside it, so
    // the batch file must already have been written by a build.
    return runProgram(QStringLiteral(TS_PYTHON),
                      {QStringLiteral(TS_BATCH_RUNNER), dir.path(), dir.file(scenename + ".bat")});
}

QString writeKml(const QString& directory, const QString& scenename, double west, double north, double east,
                 double south) {
    const QString path = QDir(directory).filePath(scenename + ".kml");
    QFile file(path);
    // If the file cannot be opened, an empty path comes back, and the caller's later steps on that
    // KML fail.
    if (!file.open(QIODevice::WriteOnly)) return QString();
    const auto point = [](double lon, double lat) {
        // KML orders coordinates as lon,lat,altitude; six decimals keep the box edges exact enough
        // for tile arithmetic.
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
    // Hidden files are included and subdirectories are walked, so dot files below the root also
    // show up in the snapshot.
    QDirIterator it(directory, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be read is skipped and does not appear in the map at all.
        if (!file.open(QIODevice::ReadOnly)) continue;
        files.insert(QDir(directory).relativeFilePath(path),
                     QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

}  // namespace ts::test

/*
 * Loads a run's water from a list of files, choosing the KML, GeoJSON or OpenStreetMap reader by
 * the file's ending, keeping the polygons that reach the box, checking their rings and appending
 * them in file order. The first file that fails ends the load with its problem and no rings, while
 * notices gather across files. The files' sizes and change times and a hash of all kept rings are
 * recorded with the rings.
 */
#include "core/import/water_sources.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "core/geo/area_polygon.h"
#include "core/import/geojson_polygons.h"
#include "core/import/kml_polygons.h"
#include "core/import/osm_water.h"

namespace ts {

namespace {

enum class Kind { kml, geojson, osm, unknown };

Kind kindOf(const QString& path) {
    const QString lower = path.toLower();
    if (lower.endsWith(QLatin1String(".kml"))) return Kind::kml;
    // A ".json" file is taken as GeoJSON too.
    if (lower.endsWith(QLatin1String(".geojson")) || lower.endsWith(QLatin1String(".json"))) return Kind::geojson;
    if (isOsmFile(lower)) return Kind::osm;
    return Kind::unknown;
}

// The polygons (an outer ring and the holes after it) whose outer ring reaches the box.
AreaRings within(const AreaRings& rings, const GeoBox& box) {
    AreaRings kept;
    bool keeping = false;
    for (const AreaRing& ring : rings) {
        if (!ring.hole) keeping = ringBox(ring).meets(box);
        if (keeping) kept.push_back(ring);
    }
    return kept;
}

// The ring check speaks of placemarks; the other files name their features themselves.
QString ringProblem(const QString& problem, Kind kind) {
    const QLatin1String prefix("Placemark \"");
    if (kind == Kind::kml || !problem.startsWith(prefix)) return problem;
    // "Placemark \"way 12\": ..." becomes "way 12: ...", since the text from end + 1 starts at the
    // colon.
    const qsizetype end = problem.indexOf(QLatin1String("\": "), prefix.size());
    if (end < 0) return problem;
    return problem.mid(prefix.size(), end - prefix.size()) + problem.mid(end + 1);
}

// The hash covers each ring's hole flag and the raw bytes of its coordinates in order, so the same
// rings in another order give another fingerprint; 16 hex digits keep 64 bits of the SHA-1.
QString fingerprint(const AreaRings& rings) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const AreaRing& ring : rings) {
        hash.addData(QByteArrayView(ring.hole ? "h" : "o"));
        for (const GeoPoint& p : ring.points) {
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&p.lon), sizeof p.lon));
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&p.lat), sizeof p.lat));
        }
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

}  // namespace

QStringList waterStamps(const QStringList& files) {
    QStringList stamps;
    for (const QString& file : files) {
        const QFileInfo info(file);
        stamps << QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return stamps;
}

WaterLoad loadWater(const QStringList& files, const GeoBox& box) {
    WaterLoad load;
    load.water.files = files;
    load.water.stamps = waterStamps(files);
    load.water.box = box;
    for (const QString& path : files) {
        // Rings from earlier files are cleared, so a refused load carries none.
        const auto refuse = [&](const QString& what) {
            load.problem = QStringLiteral("Water file %1: %2").arg(path, what);
            load.water.rings.clear();
            return load;
        };
        const Kind kind = kindOf(path);
        if (kind == Kind::unknown) {
            return refuse(QStringLiteral("not a water file (.kml, .geojson, .json, .osm or .osm.pbf)"));
        }
        QFile file(path);
        // A directory is refused before any attempt to read it.
        if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
            return refuse(QStringLiteral("cannot be read: %1").arg(file.errorString()));
        }
        AreaRings rings;
        if (kind == Kind::osm) {
            // The open only tested that the file can be read; libosmium opens the path itself.
            file.close();
            // The OpenStreetMap reader applies the box itself, so within is not needed here.
            OsmWater read = osmWater(path, box);
            if (read.problem) return refuse(*read.problem);
            rings = std::move(read.rings);
            if (read.incomplete > 0) {
                load.notices << QStringLiteral(
                                    "Water file %1: %2 water features cut off by the extract's edge are left out")
                                    .arg(path)
                                    .arg(read.incomplete);
            }
        } else {
            const QByteArray bytes = file.readAll();
            if (kind == Kind::kml) {
                KmlPolygons read = kmlPolygons(QString::fromUtf8(bytes));
                if (read.problem) return refuse(*read.problem);
                rings = within(read.rings, box);
            } else {
                GeoJsonPolygons read = geojsonPolygons(bytes);
                if (read.problem) return refuse(*read.problem);
                rings = within(read.rings, box);
            }
        }
        // Only the rings kept for the box are checked, so a bad ring outside it does not refuse
        // the file.
        if (const auto problem = areaProblem(rings)) return refuse(ringProblem(*problem, kind));
        // A file with no water in the area is still no error; the load goes on.
        if (rings.empty()) load.notices << QStringLiteral("Water file %1 has no water within the area").arg(path);
        load.water.rings.insert(load.water.rings.end(), rings.begin(), rings.end());
    }
    // Reached only when every file was read, over the rings of all files together.
    load.water.fingerprint = fingerprint(load.water.rings);
    return load;
}

}  // namespace ts

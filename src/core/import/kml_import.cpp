#include "core/import/kml_import.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>

#include "core/import/area_import.h"
#include "core/import/kml_coordinates.h"
#include "core/import/scenery_name.h"

namespace ts {

namespace {

// The file's bytes, with a UTF-16 or UTF-32 file brought to UTF-8 so that its tags can be found.
QByteArray asUtf8(QByteArray bytes) {
    const auto encoding = QStringConverter::encodingForData(bytes);
    if (!encoding || *encoding == QStringConverter::Utf8) return bytes;
    QStringDecoder decode(*encoding);
    return QString(decode(bytes)).toUtf8();
}

// Two points in a row more than half the world apart: the line between them crosses longitude 180.
bool crossesAntimeridian(const std::vector<GeoPoint>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (std::abs(points[i].lon - points[i - 1].lon) > 180) return true;
    }
    return false;
}

}  // namespace

std::optional<KmlArea> kmlimport(JobState& state, Host& host, const QString& path) {
    // The name is taken before the file is examined, so a refused file has already replaced it;
    // a name that is unsafe in paths and batch lines never replaces the previous one.
    const QString name = scenenameOf(path);
    if (safeScenename(name)) state.scenename = name;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        host.message(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()), errorTitle);
        return std::nullopt;
    }
    const QByteArray kml = asUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        host.message(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()), errorTitle);
        return std::nullopt;
    }

    // Polygon mode takes the box of every polygon; a file without one is read as in box mode.
    PolygonImport polygons;
    if (state.polygonmode) {
        polygons = polygonimport(host, kml);
        if (polygons.refused) return std::nullopt;
    }
    const auto content = firstCoordinatesText(kml);
    const auto text = content ? characterData(*content) : std::nullopt;
    const auto box = polygons.box ? polygons.box : text ? coordinatesBox(*text) : std::nullopt;
    if (!box) {
        host.message(invalidCoordinatesText + QLatin1Char('\n') + path, errorTitle);
        return std::nullopt;
    }
    // The box of a line across longitude 180 would be a strip around the rest of the world.
    if (!polygons.box && crossesAntimeridian(*coordinatesPoints(*text))) {
        host.message(antimeridianKmlText + QLatin1Char('\n') + path, errorTitle);
        return std::nullopt;
    }
    if (state.polygonmode && !polygons.box) host.message(noPolygonText, polygonTitle, MessageIcon::none);
    if (!validScenename(name)) {
        host.message(invalidScenenameText + QLatin1Char('\n') + refusedLetterText(name), errorTitle);
        return std::nullopt;
    }

    return KmlArea{*box, polygons.rings};
}

}  // namespace ts

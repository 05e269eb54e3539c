/*
 * Collects the polygon rings of a parsed GeoJSON document. Reader::document() sorts out the root
 * and passes each feature to geometry(), which recurses through geometry collections and hands
 * polygon coordinates to polygon(). label_ names the current feature for every message, and once
 * problem is set each loop stops. geojsonPolygons parses the text and returns either the reader's
 * rings or its problem.
 */
#include "core/import/geojson_polygons.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace ts {

namespace {

// Nested geometry collections deeper than this are refused rather than followed.
constexpr int deepestCollection = 32;

class Reader {
public:
    std::optional<QString> problem;
    AreaRings rings;

    void document(const QJsonValue& root) {
        const QJsonObject object = root.toObject();
        const QString type = object.value(QLatin1String("type")).toString();
        // A non-object root turns into an empty object, so both cases give an empty type.
        // geojsonPolygons passes a null value for a JSON array, and that also lands here.
        if (!root.isObject() || type.isEmpty()) {
            problem = QStringLiteral("the text is not a GeoJSON object (it has no \"type\")");
        } else if (type == QLatin1String("FeatureCollection")) {
            const QJsonArray features = object.value(QLatin1String("features")).toArray();
            // Features are numbered from 1 in array order, and the first problem ends the loop.
            for (qsizetype i = 0; i < features.size() && !problem; ++i) feature(features[i].toObject(), i + 1);
        } else if (type == QLatin1String("Feature")) {
            feature(object, 1);
        } else {
            // Any other type, known or not, is read as a bare geometry.
            label_ = QStringLiteral("the geometry");
            geometry(object, 0);
        }
    }

private:
    void feature(const QJsonObject& feature, qsizetype number) {
        label_ = QStringLiteral("feature %1").arg(number);
        const QString name =
            feature.value(QLatin1String("properties")).toObject().value(QLatin1String("name")).toString();
        if (!name.isEmpty()) label_ += QStringLiteral(" \"%1\"").arg(name);
        // A missing or non-object geometry reads as an empty object with no type, so the feature
        // adds nothing and is not refused.
        geometry(feature.value(QLatin1String("geometry")).toObject(), 0);
    }

    void geometry(const QJsonObject& geometry, int depth) {
        const QString type = geometry.value(QLatin1String("type")).toString();
        const QJsonValue coordinates = geometry.value(QLatin1String("coordinates"));
        if (type == QLatin1String("Polygon")) {
            polygon(coordinates);
        } else if (type == QLatin1String("MultiPolygon")) {
            if (!coordinates.isArray()) return fail();
            for (const QJsonValue& p : coordinates.toArray()) {
                if (problem) return;
                polygon(p);
            }
        } else if (type == QLatin1String("GeometryCollection")) {
            // Depth counts collections with the outermost at 0, so 32 nested collections are
            // followed and a 33rd is refused.
            if (depth >= deepestCollection) {
                problem = label_ + QStringLiteral(": geometry collections nested too deep");
                return;
            }
            for (const QJsonValue& g : geometry.value(QLatin1String("geometries")).toArray()) {
                if (problem) return;
                this->geometry(g.toObject(), depth + 1);
            }
        }
    }

    void polygon(const QJsonValue& coordinates) {
        const QJsonArray boundaries = coordinates.toArray();
        if (!coordinates.isArray() || boundaries.isEmpty()) return fail();
        for (qsizetype b = 0; b < boundaries.size(); ++b) {
            // The first boundary is the outer ring and every later one is a hole; an empty
            // boundary still gives a ring without points.
            AreaRing ring{label_, b > 0, {}};
            if (!boundaries[b].isArray()) return fail();
            for (const QJsonValue& position : boundaries[b].toArray()) {
                const QJsonArray p = position.toArray();
                // A third value, such as an altitude, is ignored; numbers given as strings are
                // refused.
                if (p.size() < 2 || !p[0].isDouble() || !p[1].isDouble()) return fail();
                const GeoPoint point{p[0].toDouble(), p[1].toDouble()};
                if (!(std::abs(point.lon) <= 180 && std::abs(point.lat) <= 90)) {
                    problem =
                        label_ + QStringLiteral(": a position lies outside longitude -180..180, latitude -90..90");
                    return;
                }
                ring.points.push_back(point);
            }
            rings.push_back(std::move(ring));
        }
    }

    void fail() {
        problem =
            label_ + QStringLiteral(": the coordinates of a polygon are not rings of [longitude, latitude] positions");
    }

    QString label_;
};

// The line of a byte offset, counting from 1.
qsizetype lineOf(const QByteArray& text, qsizetype offset) { return text.left(offset).count('\n') + 1; }

}  // namespace

GeoJsonPolygons geojsonPolygons(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        return {{}, QStringLiteral("line %1: %2").arg(lineOf(json, error.offset)).arg(error.errorString())};
    }
    Reader reader;
    reader.document(document.isObject() ? QJsonValue(document.object()) : QJsonValue());
    // Rings read before a problem stay in the reader; they are dropped here so that a problem
    // never comes with rings.
    if (reader.problem) return {{}, reader.problem};
    return {std::move(reader.rings), std::nullopt};
}

}  // namespace ts

/*
 * Writes an area's rings as a KML document in one placemark's MultiGeometry, and names the file it
 * is kept in.
 */
#include "core/import/area_kml.h"

#include <QStringList>

#include "core/app/kml_ring.h"
#include "core/app/paths.h"

namespace ts {

namespace {

// Serves both kinds of boundary; only the element name differs.
QStringList boundary(const char* kind, const AreaRing& ring) {
    return {QStringLiteral("        <%1>").arg(QLatin1String(kind)), QStringLiteral("          <LinearRing>"),
            "            <coordinates>" + kmlRingText(ring.points) + "</coordinates>",
            QStringLiteral("          </LinearRing>"), QStringLiteral("        </%1>").arg(QLatin1String(kind))};
}

}  // namespace

QByteArray areaKml(const QString& name, const AreaRings& rings) {
    // The name is escaped because it goes into element text twice, so characters such as < and &
    // do not break the XML.
    const QString escaped = name.toHtmlEscaped();
    QStringList lines{QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
                      QStringLiteral(R"(<kml xmlns="http://www.opengis.net/kml/2.2">)"),
                      QStringLiteral("  <Document>"),
                      "    <name>" + escaped + "</name>",
                      QStringLiteral("    <Placemark>"),
                      "      <name>" + escaped + "</name>",
                      QStringLiteral("      <MultiGeometry>")};
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // Each outer ring opens a polygon and takes the holes listed right after it. A hole with
        // no outer ring before it is not written.
        if (rings[i].hole) continue;
        lines << QStringLiteral("      <Polygon>") << boundary("outerBoundaryIs", rings[i]);
        for (std::size_t j = i + 1; j < rings.size() && rings[j].hole; ++j)
            lines << boundary("innerBoundaryIs", rings[j]);
        lines << QStringLiteral("      </Polygon>");
    }
    lines << QStringLiteral("      </MultiGeometry>") << QStringLiteral("    </Placemark>")
          << QStringLiteral("  </Document>") << QStringLiteral("</kml>");
    // CR LF ends every line, the last one included.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QString areaKmlFile(const QString& basedir, const QString& name) {
    return Paths(basedir).join({QStringLiteral("areas"), name + QStringLiteral(".kml")});
}

}  // namespace ts

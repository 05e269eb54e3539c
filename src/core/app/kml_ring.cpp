/*
 * Turns a ring's points into the text of a KML coordinates element.
 */
#include "core/app/kml_ring.h"

#include <QStringList>

#include "core/platform/number_text.h"

namespace ts {

QString kmlRingText(const std::vector<GeoPoint>& points) {
    QStringList tuples;
    for (const GeoPoint& p : points) tuples << trimmedNumberText(p.lon) + "," + trimmedNumberText(p.lat) + ",0";
    // An open ring gets its first tuple again; an empty list stays empty.
    if (!points.empty() && !(points.front() == points.back())) tuples << tuples.front();
    return tuples.join(QLatin1Char(' '));
}

}  // namespace ts

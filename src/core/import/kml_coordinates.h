#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

#include "core/geo/area_rings.h"
#include "core/geo/tile_area.h"

namespace ts {

// The text of the file's first coordinates element (tag names in any letter case, with or
// without a namespace prefix and attributes; comments skipped). Nothing when the file has no such
// element or it is never closed.
std::optional<QByteArrayView> firstCoordinatesText(QByteArrayView kml);

// The character data of an element's content: its text with character-data sections unwrapped
// ("<![CDATA[11.5,48.2]]>" reads as "11.5,48.2") and comments left out. Nothing when the content
// holds an element or an unclosed section.
std::optional<QByteArray> characterData(QByteArrayView content);

// The box spanning every point of a coordinates text as KML writes it: tuples "lon,lat" or
// "lon,lat,alt" separated by white space, longitudes within -180..180 and latitudes within
// -90..90. Nothing when the text holds no tuple or any tuple is not two or three such numbers.
std::optional<Corners> coordinatesBox(QByteArrayView text);

// The points of such a text in their order; nothing when a tuple is not two or three such numbers.
std::optional<std::vector<GeoPoint>> coordinatesPoints(QByteArrayView text);

}  // namespace ts

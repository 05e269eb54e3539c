#pragma once

#include <QString>

namespace ts {

// The scenery name of a KML file: its file name after the last "/" or "\", without the ending
// ".kml" (in any letter case). A name without that ending is taken whole.
QString scenenameOf(const QString& path);

// The scenery name becomes part of paths and of batch-file lines. Refused: an empty name, "." or
// "..", Ä, Ö, Ü (either case) and ß, a double quote, a percent sign and control characters.
bool validScenename(const QString& scenename);

}  // namespace ts

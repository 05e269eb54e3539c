#pragma once

#include <QString>

#include "core/app/paths.h"

namespace ts {

// The scenery name of a KML file: its file name after the last "/" or "\", without the ending
// ".kml" (in any letter case). A name without that ending is taken whole.
QString scenenameOf(const QString& path);

// The name rule of the import: a name safe for paths (safeScenename) without Ä, Ö, Ü (either case) or ß.
bool validScenename(const QString& scenename);

// Why the rule refuses a name, for the second line of the refusal: the first character it refuses
// ("ü" in "München"), or that the name is empty or only dots.
QString refusedLetterText(const QString& scenename);

}  // namespace ts

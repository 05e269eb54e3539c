#pragma once

#include <QString>

namespace ts {

// The scenery name of a KML file: its file name after the last "/" or "\", without the ending
// ".kml" (in any letter case). A name without that ending is taken whole.
QString scenenameOf(const QString& path);

// Whether the name can be part of paths and batch-file lines: refused are an empty name, a name
// of dots only ("." and ".." leave the program directory), directory separators and the other
// characters Windows refuses in file names, a double quote, a percent sign and control
// characters. A name refused here never replaces the previous one, and the build refuses it.
bool safeScenename(const QString& scenename);

// The name rule of the import: a safe name without Ä, Ö, Ü (either case) or ß.
bool validScenename(const QString& scenename);

}  // namespace ts

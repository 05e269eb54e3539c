#pragma once

#include <QString>

namespace resample {

// The path of a file or directory that a control file names (SourceDir and SourceFile, DestDir),
// found as the simulator's case-insensitive file system would find it: "\" is a directory
// separator, a relative path starts at the working directory, and a part of the path that does not
// exist in its letter case is matched by the one entry that differs from it only in letter case.
// Returns the empty string when nothing matches.
QString resolvePath(const QString& directory, const QString& name);

}  // namespace resample

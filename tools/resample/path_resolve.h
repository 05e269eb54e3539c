#pragma once

#include <string>

namespace resample {

// The path of a file or directory that a control file names (SourceDir and SourceFile, DestDir),
// found as the simulator's case-insensitive file system would find it: "\" is a directory
// separator, a relative path starts at the working directory, and a part of the path that does not
// exist in its letter case is matched by the one entry that differs from it only in letter case.
// The result is text in the system's code page with "/" between parts; empty when nothing matches.
std::string resolvePath(const std::string& directory, const std::string& name);

}  // namespace resample

#pragma once

#include <QString>

namespace ts {

// True when the path names an existing file or directory.
bool fileexists(const QString& path);

}  // namespace ts

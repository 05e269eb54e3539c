/*
 * Checks whether a path exists, and treats an empty path as absent.
 */
#include "core/platform/file_exists.h"

#include <QFileInfo>

namespace ts {

bool fileexists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

}  // namespace ts

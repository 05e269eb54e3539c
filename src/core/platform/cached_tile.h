#pragma once

#include <QString>

namespace ts {

// The one rule for "this tile is in the cache", shared by the download, the overview, the re-fetch
// of filled tiles and the build: a regular file (also through a link) whose content a picture
// reader recognises and whose header reads. A directory, a dangling link, an empty file, an error
// page or a text under the tile's name is no tile. The pixels are not decoded: that costs what a
// whole load costs, and the tile's answer was judged whole before it took the name.
bool tileCached(const QString& path);

}  // namespace ts

/*
 * Decides whether a tile file is usable without decoding its pixels.
 */
#include "core/platform/cached_tile.h"

#include <QFileInfo>
#include <QImageReader>

namespace ts {

bool tileCached(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) return false;  // isFile follows links: none dangles
    QImageReader reader(path);
    // An invalid size means the header did not read.
    return reader.canRead() && reader.size().isValid();
}

}  // namespace ts

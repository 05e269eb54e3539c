#pragma once

#include <QString>
#include <cstdint>

#include "core/app/paths.h"

namespace ts {

// The block stem shared by a block's bitmap, control file and mask copy: the zoom, "_" and the
// last six digits of the block number (15_000003).
QString blockStem(std::int16_t zoom, std::int32_t blockno);

// The separator of a compiled block's name: "B_" while the edge ring is built, "_" otherwise.
QString blockSeparator(std::int16_t borderpass);

// The compiled block of (x, y): zoom, separator, x, "_", y (the compiler's DestBaseFileName), then
// ".bgl"; the compiler writes it into the BGL cache and the batch file copies it into the
// scenery folder.
QString bglBaseName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y);
QString bglName(std::int16_t zoom, const QString& separator, std::int32_t x, std::int32_t y);
QString bglCacheFile(const Paths& paths, const QString& name);
QString sceneryFile(const Paths& paths, const QString& scenename, const QString& name);

}  // namespace ts

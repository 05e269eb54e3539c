#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "core/scenery/control_lines.h"
#include "core/scenery/season_plan.h"

namespace ts {

// A block's pictures as its control file names them, and the bytes they added to temp/.
struct BlockPictures {
    std::vector<ImagerySource> sources;  // empty: the summer bitmap alone, all year
    std::int64_t tempBytes = 0;          // of the pictures written beside the summer bitmap
    int written = 0;                     // how many were written
};

// Makes the pictures of `plan` from the block's summer bitmap `temp/bmpname` (adjusted, its
// missing tiles white again) and writes each one that differs from the others beside it as
// `stem_NAME.bmp` (stem_winter.bmp, stem_night.bmp). Day pictures that come out identical are one
// source with their months joined (the summer bitmap keeps its name); the night is always its own
// source. `landMask` (null: none) limits the rules to land; `seed` draws the night's lit dots.
// A plan of summer alone writes nothing and gives no sources. Failures are thrown as BuildFailure.
BlockPictures makeBlockPictures(const QString& tempDir, const QString& bmpname, const QString& stem,
                                const std::vector<PicturePlan>& plan, const QImage* landMask, std::uint64_t seed);

// The night's seed of a block: its zoom and top-left tile, so every block has dots of its own and
// every build of it the same.
std::uint64_t blockSeed(int zoom, std::int32_t x, std::int32_t y);

}  // namespace ts

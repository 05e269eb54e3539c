#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/geo/block_geometry.h"

namespace ts {

// The kinds of the compiler's control files.
enum class ControlKind {
    single,  // one bitmap source (writeblockinf, mask mode off)
    masked,  // the bitmap blended with the block's copy of the general mask (mask mode on)
    border,  // the bitmap blended with a side mask (edge ring, writeborderinf)
};

// A blend mask as its source states it: where it lies and its own columns and rows.
struct MaskSource {
    QString dir;  // "." (beside the bitmap) or the shipped masks' directory
    QString file;
    int columns = 0;
    int rows = 0;
};

// One picture of the block as an imagery source: its bitmap beside the control file and the
// months (or the night) it shows.
struct ImagerySource {
    QString bmpname;
    QString variation = QStringLiteral("All");
    bool operator==(const ImagerySource&) const = default;
};

// Everything one control file says about its block.
struct ControlBlock {
    ControlKind kind = ControlKind::single;
    QString bmpname;
    // The block's pictures with their months, when it has seasons or a night; empty: the bitmap
    // `bmpname` alone, shown all year. Every imagery source is blended with the one mask.
    std::vector<ImagerySource> pictures;
    BlockGeometry geometry;  // the corner as written (already shifted where the writer shifts it)
    MaskSource mask;         // masked and border kinds only
    // The land/water mask of a block that water reaches: a source of its own after the bitmap (and
    // the blend mask), named by every imagery source's Channel_LandWaterMask.
    std::optional<MaskSource> water;
    QString destDir;  // the BGL cache, as written
    QString destBaseFileName;
    std::int16_t zoom = 0;
    std::int16_t compression = 0;
};

// Everything up to and including the DestDir line: lines 1 to 20 of a single-source file, 1 to
// 40 of a masked or border file. Several pictures (seasons, night) or a water mask make a
// multi-source file: one imagery source per picture ([Source1].., each with its Variation and the
// channels of the masks), then the blend mask where the kind has one, then the water mask. A
// single-source block with a water mask alone is the bitmap (source 1) and the water mask
// (source 2); a masked or border block gets the water mask as source 3. The mask source covers exactly the bitmap's
// ground: its pixel size is the bitmap's extent divided by the mask's own columns and rows.
QStringList controlHead(const ControlBlock& block);

// The lines after DestDir: the destination name, the file type, the compression and, for zoom
// 13 to 16, the level of detail.
QStringList controlTail(const ControlBlock& block);

}  // namespace ts

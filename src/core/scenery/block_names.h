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

// One block position of a build run: its top-left tile at its zoom, its running number and, in
// the edge ring, the side being built (borderpass 1 to 4; 0 elsewhere).
struct BuildBlock {
    std::int16_t zoom = 15;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t blockno = 0;
    std::int16_t borderpass = 0;
    bool blended = false;  // a polygon run's edge block, blended with its own mask

    int tiles() const;         // tiles per edge
    int canvasPixels() const;  // the painted bitmap's edge: 256 per tile
    bool enlarged() const;     // the converter doubles every bitmap but the zoom-16 one
    int pixels() const;        // the bitmap's edge as the compiler finds it
    QString stem() const { return blockStem(zoom, blockno); }
    QString bmpname() const { return stem() + QStringLiteral(".bmp"); }
    QString infname() const { return stem() + QStringLiteral(".inf"); }
    // A blended block's compiled file depends on the area, so it has a name of its own ("A_").
    QString separator() const { return blended ? QStringLiteral("A_") : blockSeparator(borderpass); }
    QString blendMaskName() const { return stem() + QStringLiteral("_blend.tif"); }
    QString destBaseFileName() const { return bglBaseName(zoom, separator(), x, y); }
};

}  // namespace ts

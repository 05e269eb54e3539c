#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ts {

// What a completed build run wrote, for the front end to tell the user.
struct BuildReport {
    QString batchFile;
    QString exclusionFile;
    QString sceneryDir;
    std::int64_t blocksBuilt = 0;     // painted and given a resample line
    std::int64_t blocksRenewed = 0;   // of those, compiled blocks built again: the record showed
                                      // tiles since cached or other settings
    std::int64_t blocksReused = 0;    // copied from the BGL cache as they are
    std::int64_t tilesPainted = 0;    // tiles of the built blocks
    std::int64_t tilesMissing = 0;    // of those, not in the tile cache and painted white
    QStringList blocksWithHoles;      // the bitmaps (in temp/) with white tiles
    std::int64_t seasonPictures = 0;  // the seasons' and the night's pictures written beside the bitmaps
    std::int64_t seasonBytes = 0;     // their bytes in temp/
    std::int64_t waterMasks = 0;      // built blocks given a land/water mask
};

// The lines that tell a user what a build wrote, the missing tiles first.
QStringList buildReportLines(const BuildReport& report);

}  // namespace ts

/*
 * Turns a BuildReport into the lines shown to the user. The missing-tiles warning comes first and
 * appears only when tiles are missing. The block counts and the list of written files always
 * appear. The water and seasons lines appear only when their counts are above zero.
 */
#include "core/scenery/build_report.h"

namespace ts {

QStringList buildReportLines(const BuildReport& report) {
    QStringList lines;
    if (report.tilesMissing > 0) {
        // tilesPainted counts the tiles of every built block, not only the missing ones. The names
        // of the bitmaps with holes are joined with ", ".
        lines << QStringLiteral(
                     "%1 of %2 tiles were not in the tile cache and are painted white (in %3): download "
                     "them, then build again")
                     .arg(report.tilesMissing)
                     .arg(report.tilesPainted)
                     .arg(report.blocksWithHoles.join(QStringLiteral(", ")));
    }
    lines << QStringLiteral("Blocks: %1 to compile (%2 of them again), %3 taken from BGLCache as compiled before")
                 .arg(report.blocksBuilt)
                 .arg(report.blocksRenewed)
                 .arg(report.blocksReused);
    if (report.waterMasks > 0) {
        lines << QStringLiteral("Water: %1 of the blocks built have a land/water mask").arg(report.waterMasks);
    }
    // The size is rounded up to whole MiB: 3 MiB and one byte reads as 4, and zero bytes reads as
    // 0.
    if (report.seasonPictures > 0) {
        // The pictures stay in temp/ until "Delete Temp-Directory": the batch file compiles them.
        lines << QStringLiteral("Seasons and night: %1 pictures beside the bitmaps in temp, %2 MiB")
                     .arg(report.seasonPictures)
                     .arg((report.seasonBytes + (1 << 20) - 1) >> 20);
    }
    lines << QStringLiteral("Written: %1, %2, the bitmaps and control files in temp, the scenery folder %3")
                 .arg(report.batchFile, report.exclusionFile, report.sceneryDir);
    return lines;
}

}  // namespace ts

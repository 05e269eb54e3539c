#include "core/scenery/build_report.h"

namespace ts {

QStringList buildReportLines(const BuildReport& report) {
    QStringList lines;
    if (report.tilesMissing > 0) {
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
    // A build that only copies compiled blocks writes nothing into temp.
    const QString temp = report.blocksBuilt > 0 ? QStringLiteral(", the bitmaps and control files in temp") : QString();
    lines << QStringLiteral("Written: %1, %2%3, the scenery folder %4")
                 .arg(report.batchFile, report.exclusionFile, temp, report.sceneryDir);
    return lines;
}

}  // namespace ts

#pragma once

#include <QPoint>
#include <QString>
#include <map>
#include <vector>

namespace ts {

// What one compiled block was built from: the control file's kind ("single", "masked"), its
// compression, the latitude shift in pixels and the tiles that were missing from the cache and
// painted white (column and row offsets in the block).
struct BlockSource {
    QString mode;
    int compression = 0;
    int shift = 0;
    std::vector<QPoint> missing;
    QString source = {};   // the imagery provider's id; empty for the service of the SERVICE line
    QString water = {};    // the fingerprint of the run's water when water reached the block; else empty
    QString seasons = {};  // the block's pictures and their months (planText); empty without seasons and night

    // The settings alone; the missing tiles are judged against the cache.
    bool sameSettings(const BlockSource& other) const {
        return mode == other.mode && compression == other.compression && shift == other.shift &&
               source == other.source && water == other.water && seasons == other.seasons;
    }
};

// The record beside BGLCache/: one CR LF line per compiled block, by the block's file name without
// ".bgl", e.g.
//   15_17424_11360 mode=single compression=85 shift=0 missing=0.0,7.3
// and, for a block built from an imagery provider, " source=ID" after them, for a block that
// water reaches " water=FINGERPRINT" (of the run's water polygons and shore width), and for a
// block with seasons or a night its pictures and their months last,
// " seasons=summer.3.4.5.6.7.8.9.10/winter.11/hardwinter.12.1.2/night".
// A block without a line was compiled before the record existed and is taken as it is.
class BlockRecord {
public:
    // A missing file is an empty record; a line that cannot be read is left out (its block is then
    // taken as it is), so a damaged record never stops a build.
    static BlockRecord read(const QString& path);
    // Written whole: under a side name first, then renamed over the record. Throws a BuildFailure
    // with the cause.
    void write(const QString& path) const;

    const BlockSource* find(const QString& block) const;
    void set(const QString& block, BlockSource source) { blocks_[block] = std::move(source); }

private:
    std::map<QString, BlockSource> blocks_;
};

// The text of one line and back; a line that is not of this form gives false.
QString blockRecordLine(const QString& block, const BlockSource& source);
bool readBlockRecordLine(const QString& line, QString& block, BlockSource& source);

}  // namespace ts

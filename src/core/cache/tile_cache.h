#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <set>

#include "core/app/paths.h"
#include "core/geo/tile.h"

namespace ts {

// The tile cache of one imagery source: TilesCache/ below the program directory, or TilesCache/ID/
// for a provider. It is the one place that names a tile's files: the tile itself (zoom_x_y.jpg),
// its side files while an answer is on its way or being judged, and the record of the tiles the
// parent-tile fallback filled (filled_tiles.txt). Side files lie in a folder of their own inside
// the cache (.unfinished, a name no provider id can take), so that what a stopped run left is
// found without reading the names of every tile. A plain value: the download, the overview, the
// re-fetch and the build each make or take one.
//
// The record is read once and kept: a cache (and its copies) reads the file again only when it
// changed on disk meanwhile, and rewrites it only when a tile it lists changes.
class TileCache {
public:
    // The side files of a tile: the parent of a tile being filled, and the tile's answer, which
    // the transfer writes and the fetch judges under one name (".answer.part"), so that a whole
    // tile takes the tile's name with one rename.
    enum class Side { parent, answer };

    // The cache of the program directory `basedir` for the provider `provider` (empty: the four
    // built-in services, which share TilesCache/).
    TileCache(const QString& basedir, const QString& provider);
    // The same with the program directory's paths in their own form (a Windows build's, say).
    TileCache(const Paths& paths, const QString& provider);
    // The cache in the folder `dir` (with the closing separator).
    static TileCache at(const QString& dir);

    // The folder, with the closing separator.
    const QString& dir() const { return dir_; }
    // The tile's file: the folder, then zoom_x_y.jpg.
    QString file(const Tile& tile) const;
    // The folder of the side files, with the closing separator.
    QString sideDir() const;
    // A side file of the tile: in the side folder, the tile's name, then a suffix.
    QString side(const Tile& tile, Side which) const;
    // Whether the tile lies in the cache (tileCached: a file whose picture header reads).
    bool has(const Tile& tile) const;

    // Creates the folder and its side folder when they are not there; false with the system's
    // reason when that fails, or when the side folder is a link (refused: side files are written
    // and swept there). Earlier versions kept side files beside the tiles: when a cache that
    // already holds tiles gets its side folder, what they left there is swept once.
    bool make(QString* cause) const;
    // Removes the files that runs stopped in the middle left in the side folder that are older
    // than `started`: only names of side files (a tile's name with a suffix); links of such names
    // go whatever their age (the link itself, never what it points to). Only the side folder is
    // read, never the tiles' names, and never when it is a link.
    void removeLeftovers(const QDateTime& started) const;

    // The record of filled tiles.
    QString recordFile() const;
    // The tiles the record lists.
    const std::set<Tile>& filled() const;
    bool isFilled(const Tile& tile) const { return filled().count(tile) > 0; }
    // Lists a tile (see recordFilled).
    bool recordFilled(const Tile& tile, QString* problem = nullptr) const;
    // Takes tiles off the record (see forgetFilled); nothing is read or written when it lists none.
    bool forgetFilled(const std::set<Tile>& tiles, QString* problem = nullptr) const;

private:
    explicit TileCache(QString dir);
    struct Record;

    QString dir_;
    std::shared_ptr<Record> record_;  // what was read of the record, shared by the copies
};

}  // namespace ts

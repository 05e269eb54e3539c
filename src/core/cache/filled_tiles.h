#pragma once

#include <QString>
#include <cstdint>
#include <set>

#include "core/geo/tile.h"

namespace ts {

// The record of the tiles in the cache that the parent-tile fallback filled rather than the
// service delivered: a small text file in the tile cache, a line "zoom_x_y" per tile. Filled tiles
// are normal files to everyone else, so without it nobody could find them again.
QString filledRecordFile(const QString& tilesdir);

// Adds a tile: one whole line appended with a single write, so a crash can only tear that line,
// never an earlier one. False when the record cannot be written; `problem` then says why, with the
// system's reason.
bool recordFilled(const QString& tilesdir, Tile tile, QString* problem = nullptr);

// The tiles the record lists. Only lines with a line end count: a torn last line, and any line
// that names no tile, are passed over.
std::set<Tile> readFilled(const QString& tilesdir);

// Takes tiles off the record. The rest is written to a temporary file that then replaces the
// record, so a crash leaves the old record or the new one. Nothing is written when the record
// lists none of them. False when the record cannot be rewritten whole; the old record then stays
// as it was, and `problem` says why.
bool forgetFilled(const QString& tilesdir, const std::set<Tile>& tiles, QString* problem = nullptr);

}  // namespace ts

/*
 * Keeps the filled-tile record, a text file of "zoom_x_y" lines each ended by CR LF. Adding
 * appends one line, first closing a torn last line; reading keeps only newline-ended lines that
 * parse as a tile; forgetting reads the set, removes the tiles and writes what remains through
 * replaceFile. A rewrite therefore comes out in set order, with duplicate and unreadable lines
 * gone.
 */
#include "core/cache/filled_tiles.h"

#include <QFile>
#include <optional>

#include "core/platform/file_write.h"

namespace ts {

namespace {

QByteArray lineOf(Tile tile) {
    // Zoom 17, x 70000, y 42000 gives "17_70000_42000\r\n".
    return QStringLiteral("%1_%2_%3\r\n").arg(tile.zoom).arg(tile.x).arg(tile.y).toLatin1();
}

std::optional<Tile> tileOf(const QByteArray& line) {
    // trimmed drops the CR, so "17_5_9\r" splits into three clean parts.
    const QList<QByteArray> parts = line.trimmed().split('_');
    if (parts.size() != 3) return std::nullopt;
    bool okZoom = false, okX = false, okY = false;
    const int zoom = parts[0].toInt(&okZoom);
    const int x = parts[1].toInt(&okX);
    const int y = parts[2].toInt(&okY);
    // Only the zoom is range-checked, which also keeps the int16 cast exact; x and y take any int.
    if (!okZoom || !okX || !okY || zoom < 0 || zoom > 30) return std::nullopt;
    return Tile{static_cast<std::int16_t>(zoom), x, y};
}

// Whether the record's last byte ends a line; true for an empty or missing record.
bool endsWithLineEnd(const QString& path) {
    QFile file(path);
    // A record that cannot be opened counts like a missing one: no line end is prepended.
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return true;
    char last = 0;
    return file.seek(file.size() - 1) && file.getChar(&last) && last == '\n';
}

// Passes a write's problem on; true when there was none.
bool succeeded(const std::optional<QString>& failure, QString* problem) {
    if (failure && problem) *problem = *failure;
    return !failure;
}

}  // namespace

QString filledRecordFile(const QString& tilesdir) { return tilesdir + QStringLiteral("filled_tiles.txt"); }

bool recordFilled(const QString& tilesdir, Tile tile, QString* problem) {
    const QString path = filledRecordFile(tilesdir);
    // A line torn by a crash is closed first, so it cannot swallow the new one.
    const QByteArray line = (endsWithLineEnd(path) ? QByteArray() : QByteArray("\r\n")) + lineOf(tile);
    return succeeded(appendToFile(path, line), problem);
}

std::set<Tile> readFilled(const QString& tilesdir) {
    std::set<Tile> tiles;
    QFile file(filledRecordFile(tilesdir));
    if (!file.open(QIODevice::ReadOnly)) return tiles;
    const QByteArray text = file.readAll();
    qsizetype start = 0;
    // Text after the last newline is never parsed, so a torn final line is passed over.
    for (qsizetype end = text.indexOf('\n'); end >= 0; start = end + 1, end = text.indexOf('\n', start)) {
        if (const auto tile = tileOf(text.mid(start, end - start))) tiles.insert(*tile);
    }
    return tiles;
}

bool forgetFilled(const QString& tilesdir, const std::set<Tile>& tiles, QString* problem) {
    // Returns at once, reading nothing, when there is nothing to forget or no record.
    if (tiles.empty() || !QFile::exists(filledRecordFile(tilesdir))) return true;
    std::set<Tile> kept = readFilled(tilesdir);
    bool listed = false;
    // erase comes first in the expression so every tile is erased even once one was found.
    for (const Tile& tile : tiles) listed = kept.erase(tile) > 0 || listed;
    if (!listed) return true;

    QByteArray text;
    for (const Tile& tile : kept) text += lineOf(tile);
    // When every listed tile was forgotten, kept is empty and the record is replaced by an empty
    // file.
    return succeeded(replaceFile(filledRecordFile(tilesdir), text), problem);
}

}  // namespace ts

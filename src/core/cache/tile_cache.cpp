#include "core/cache/tile_cache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <string_view>

#ifndef _WIN32
#include <dirent.h>
#endif
#include <system_error>

#include "core/app/paths.h"
#include "core/cache/filled_tiles.h"
#include "core/platform/cached_tile.h"
#include "core/platform/native_path.h"

namespace ts {

namespace {

// The file's size and time of last change (one look at the file), or nothing when it is not
// there: a record that changed on disk is read again.
struct Stamp {
    qint64 size = 0;
    qint64 changed = 0;
    bool exists = false;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    return {info.size(), info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch(), true};
}

bool isDigit(auto c) { return c >= '0' && c <= '9'; }

// Whether a name is a tile's name with a suffix: digits_digits_digits.jpg.something.
template <typename Name>
bool leftoverName(const Name& name) {
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t start = i;
        while (i < name.size() && isDigit(name[i])) ++i;
        if (i == start) return false;
        if (part < 2) {
            if (i >= name.size() || name[i] != '_') return false;
            ++i;
        }
    }
    static constexpr char suffix[] = ".jpg.";
    for (const char c : std::string_view(suffix)) {
        if (i >= name.size() || name[i] != c) return false;
        ++i;
    }
    return i < name.size();
}

// Calls `visit` with every name in the folder but "." and "..", as the system lists them: no
// object is made for names the visitor passes over.
template <typename Visit>
void forEachName(const QString& dir, Visit visit) {
#ifdef _WIN32
    std::error_code error;
    std::filesystem::directory_iterator names(nativePath(dir), error);
    if (error) return;
    for (const std::filesystem::directory_entry& entry : names) visit(entry.path().filename().wstring());
#else
    DIR* const folder = opendir(QFile::encodeName(dir).constData());
    if (!folder) return;
    while (const dirent* entry = readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") visit(name);
    }
    closedir(folder);
#endif
}

#ifdef _WIN32
QString nameOf(const std::wstring& name) { return QString::fromStdWString(name); }
#else
QString nameOf(std::string_view name) { return QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))); }
#endif

// A link goes whatever its age (the link itself, never what it names); a file when it is older
// than `before` (any file when `before` is null). Folders stay.
void removeLeftover(const QString& path, const QDateTime& before) {
    const QFileInfo leftover(path);
    if (leftover.isSymLink() || (leftover.isFile() && (before.isNull() || leftover.lastModified() < before))) {
        QFile::remove(path);
    }
}

}  // namespace

struct TileCache::Record {
    Stamp stamp;
    std::set<Tile> tiles;
    bool read = false;
};

TileCache::TileCache(QString dir) : dir_(std::move(dir)), record_(std::make_shared<Record>()) {}

TileCache::TileCache(const QString& basedir, const QString& provider) : TileCache(Paths(basedir), provider) {}

TileCache::TileCache(const Paths& paths, const QString& provider) : TileCache(paths.tilesDir(provider)) {}

TileCache TileCache::at(const QString& dir) { return TileCache(dir); }

QString TileCache::file(const Tile& tile) const { return dir_ + Paths::tileName(tile.zoom, tile.x, tile.y); }

QString TileCache::sideDir() const { return dir_ + QStringLiteral(".unfinished") + dir_.back(); }

QString TileCache::side(const Tile& tile, Side which) const {
    const QString name = sideDir() + Paths::tileName(tile.zoom, tile.x, tile.y);
    switch (which) {
        case Side::parent:
            return name + QStringLiteral(".parent");
        case Side::answer:
            return name + QStringLiteral(".answer.part");
    }
    return name;
}

bool TileCache::has(const Tile& tile) const { return tileCached(file(tile)); }

bool TileCache::make(QString* cause) const {
    // A side folder that is a link would have the side files written, and the sweep of leftovers
    // made, in whatever folder it names.
    if (QFileInfo(sideDir().chopped(1)).isSymLink()) {
        if (cause) {
            *cause = QStringLiteral("%1 is a link; it must be a folder of its own")
                         .arg(QDir::toNativeSeparators(sideDir().chopped(1)));
        }
        return false;
    }
    const bool sideMissing = !QFileInfo(sideDir()).isDir();
    if (sideMissing && QFileInfo(dir_).isDir()) {
        // A cache of an earlier version: its side files lay beside the tiles. This version writes
        // none there, so whatever of that pattern lies there now is left over.
        forEachName(dir_, [this](const auto& name) {
            if (leftoverName(name)) removeLeftover(dir_ + nameOf(name), QDateTime());
        });
    }
    std::error_code notMade;
    if (sideMissing) std::filesystem::create_directories(nativePath(sideDir()), notMade);
    if (QFileInfo(sideDir()).isDir()) return true;
    // The system's reason; a file in the directory's place gives none, so it is named.
    if (cause) {
        *cause = notMade ? QString::fromStdString(notMade.message())
                         : QStringLiteral("a file stands where the directory belongs");
    }
    return false;
}

void TileCache::removeLeftovers(const QDateTime& started) const {
    const QString folder = sideDir();
    // Never through a link: only a folder of the cache's own is swept, and only of side files.
    if (QFileInfo(folder.chopped(1)).isSymLink()) return;
    forEachName(folder, [&](const auto& name) {
        if (leftoverName(name)) removeLeftover(folder + nameOf(name), started);
    });
}

QString TileCache::recordFile() const { return filledRecordFile(dir_); }

const std::set<Tile>& TileCache::filled() const {
    const Stamp now = stampOf(recordFile());
    if (!record_->read || !(now == record_->stamp)) {
        record_->tiles = now.exists ? readFilled(dir_) : std::set<Tile>{};
        record_->stamp = now;
        record_->read = true;
    }
    return record_->tiles;
}

bool TileCache::recordFilled(const Tile& tile, QString* problem) const {
    filled();  // what was listed before, so that the new stamp belongs to the whole record
    if (!ts::recordFilled(dir_, tile, problem)) return false;
    record_->tiles.insert(tile);
    record_->stamp = stampOf(recordFile());
    return true;
}

bool TileCache::forgetFilled(const std::set<Tile>& tiles, QString* problem) const {
    const std::set<Tile>& known = filled();
    bool listed = false;
    for (const Tile& tile : tiles) listed = listed || known.count(tile) > 0;
    if (!listed) return true;
    if (!ts::forgetFilled(dir_, tiles, problem)) return false;
    for (const Tile& tile : tiles) record_->tiles.erase(tile);
    record_->stamp = stampOf(recordFile());
    return true;
}

}  // namespace ts

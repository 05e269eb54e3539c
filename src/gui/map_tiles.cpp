#include "gui/map_tiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

namespace ts {

namespace {

// Decoded tiles kept in memory: some 100 MB, several screens of a large window.
constexpr int keptTiles = 400;
// A step that decodes cached tiles gives the window back after this long.
constexpr int stepMilliseconds = 6;
// A fetch that could not be made now is tried again after this long.
constexpr int retryMilliseconds = 500;

}  // namespace

MapTiles::MapTiles(Fetch fetch, QObject* parent) : QObject(parent), fetch_(std::move(fetch)), pictures_(keptTiles) {}

void MapTiles::setCache(const TileCache& cache) {
    if (cache_ && cache_->dir() == cache.dir()) return;
    cache_ = cache;
    pictures_.clear();
    failed_.clear();
    faulted_.clear();
}

void MapTiles::want(const std::vector<Tile>& tiles) {
    wanted_ = tiles;
    stopped_ = false;
    schedule();
}

void MapTiles::stop() {
    stopped_ = true;
    wanted_.clear();
}

bool MapTiles::settled() const {
    for (const Tile& t : wanted_) {
        if (!pictures_.contains(key(t)) && !failed_.contains(key(t))) return false;
    }
    return true;
}

void MapTiles::schedule() {
    if (scheduled_ || stopped_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        step();
    });
}

bool MapTiles::load(const Tile& tile) {
    if (!cache_ || !cache_->has(tile)) return false;
    QImage picture(cache_->file(tile));
    if (picture.isNull()) {
        failed_.insert(key(tile));
        return true;
    }
    pictures_.insert(key(tile), new QPixmap(QPixmap::fromImage(std::move(picture))));
    return true;
}

void MapTiles::step() {
    // While a fetch waits for the service, the steps the event loop runs meanwhile still load
    // what the cache holds: one slow request holds up no tile on disk.
    if (stopped_) return;
    QElapsedTimer clock;
    clock.start();
    bool loaded = false;
    std::optional<Tile> toFetch;
    const std::vector<Tile> wanted = wanted_;  // a fetch below may bring a new list
    for (const Tile& tile : wanted) {
        if (pictures_.contains(key(tile)) || failed_.contains(key(tile))) continue;
        if (load(tile)) {
            loaded = true;
            if (clock.elapsed() >= stepMilliseconds) break;
        } else if (!toFetch) {
            toFetch = tile;
        }
    }
    if (loaded) {
        emit arrived();
        schedule();
        return;
    }
    if (!toFetch || fetching_) return;  // the fetch in flight schedules the next step at its end
    fetching_ = true;
    const TileOutcome outcome = fetch_(*toFetch);
    fetching_ = false;
    if (outcome == TileOutcome::usable) {
        ++fetched_;
        if (!load(*toFetch)) failed_.insert(key(*toFetch));
    } else if (outcome != TileOutcome::cancelled) {
        failed_.insert(key(*toFetch));
        // The service has no such tile: said by the grey alone. Anything else is trouble the
        // user is told of.
        if (outcome != TileOutcome::missing) {
            faulted_.insert(key(*toFetch));
            emit trouble(outcome);
        }
    } else {
        // Not now (the window runs a download, or the map was hidden): asked again in a while.
        if (!stopped_ && !scheduled_) {
            scheduled_ = true;
            QTimer::singleShot(retryMilliseconds, this, [this] {
                scheduled_ = false;
                step();
            });
        }
        return;
    }
    emit arrived();
    schedule();
}

}  // namespace ts

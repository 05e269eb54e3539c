#pragma once

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <functional>
#include <vector>

#include "core/cache/tile_cache.h"
#include "core/geo/tile.h"
#include "core/tiles/fetch_tile.h"

namespace ts {

// The map's tile pictures: decoded from the tile cache into memory as the view wants them, and
// fetched into the cache first where they are not there yet. The work is done in small steps
// from the event loop (cached tiles a few milliseconds at a time, also while a fetch is under way;
// one fetch at a time, during which the fetch lets the window handle its events), so the window
// never waits for it. A tile that cannot be had is remembered as failed and drawn grey; it is not
// asked for again while the map shows the same imagery. A fetch that ends cancelled (not now) is
// tried again after a while.
class MapTiles : public QObject {
    Q_OBJECT
public:
    using Fetch = std::function<TileOutcome(const Tile&)>;
    explicit MapTiles(Fetch fetch, QObject* parent = nullptr);

    // The cache the pictures come from; another one (another provider) forgets what was loaded.
    void setCache(const TileCache& cache);
    // The tiles the view shows, most wanted first (tiles of the world's first copy).
    void want(const std::vector<Tile>& tiles);
    // No more fetches until the next want().
    void stop();
    // The tiles that failed are asked for again when wanted.
    void retryFailed() {
        failed_.clear();
        faulted_.clear();
    }

    const QPixmap* picture(const Tile& tile) const { return pictures_.object(key(tile)); }
    bool failed(const Tile& tile) const { return failed_.contains(key(tile)); }
    // A failed tile that the service did not answer (as opposed to one it has not).
    bool faulted(const Tile& tile) const { return faulted_.contains(key(tile)); }
    int faultedCount() const { return static_cast<int>(faulted_.size()); }
    // Whether every wanted tile is loaded or failed.
    bool settled() const;
    // True while a fetch is under way (the window handles its events meanwhile).
    bool fetching() const { return fetching_; }
    // The tiles fetched through the network since the start (not those found in the cache).
    int fetched() const { return fetched_; }

signals:
    void arrived();
    // A fetch ended for another reason than the service not having the tile: the service fails,
    // its certificate is refused, the cache cannot be written.
    void trouble(TileOutcome outcome);

private:
    static quint64 key(const Tile& tile) {
        return (quint64(quint16(tile.zoom)) << 48) | (quint64(quint32(tile.x) & 0xFFFFFF) << 24) |
               (quint32(tile.y) & 0xFFFFFF);
    }
    void schedule();
    void step();
    bool load(const Tile& tile);

    Fetch fetch_;
    std::optional<TileCache> cache_;
    std::vector<Tile> wanted_;
    mutable QCache<quint64, QPixmap> pictures_;
    QSet<quint64> failed_;
    QSet<quint64> faulted_;
    bool scheduled_ = false;
    bool fetching_ = false;
    bool stopped_ = false;
    int fetched_ = 0;
};

}  // namespace ts

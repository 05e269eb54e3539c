#include "core/tiles/download_run.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/app/paths.h"
#include "core/geo/tile_steps.h"
#include "core/platform/cached_tile.h"
#include "core/tiles/failure_streak.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/parent_fill.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/read_ahead.h"
#include "core/tiles/run_wait.h"
#include "core/tiles/tile_address.h"

namespace ts {

namespace {

// What became of a tile in this run, before the cache is looked at once more at its end.
enum class Source { cache, fetched, filled, other, skipped };

// The tile steps of one run. It keeps the run's own count of steps left and reports it after
// every step; a recount while a fetch yields cannot change it.
class TilePass {
public:
    TilePass(const TileSource& source, const RunControl& control, Host& host, ReadAhead& downloader,
             const TileCache& cache, QString basedir, const TileProgress& progress)
        : source_(source),
          control_(control),
          host_(host),
          downloader_(downloader),
          cache_(cache),
          basedir_(std::move(basedir)),
          progress_(progress),
          tilesleft_(control.steps),
          streak_(source.net.failuresInARow, source.net.refusedInARow) {}

    // Visits every tile of the strips, rows outer and columns inner, after clearing the cancel
    // request; a step starts only while none is made. The main area and the border phases differ
    // in their steps, and in a click handled during their last tile: it cancels the main area,
    // while a border phase ends as complete (the next phase clears the request again, unless the
    // host keeps the cancel).
    RunEnd walk(const std::vector<TileStrip>& strips) {
        if (!host_.keepsCancel() || strips.front().phase == StepPhase::mainArea) control_.cancel = false;
        const bool mainArea = strips.front().phase == StepPhase::mainArea;
        if (only_) {
            std::vector<Tile> listed;
            for (const TileStrip& strip : strips) {
                for (std::int32_t row = strip.rows.first; row <= strip.rows.last; ++row) {
                    for (std::int32_t col = strip.cols.first; col <= strip.cols.last; ++col) {
                        if (only_->contains({strip.zoom, col, row})) listed.push_back({strip.zoom, col, row});
                    }
                }
            }
            tiles_ = StripTiles(std::move(listed));
        } else {
            tiles_ = StripTiles(strips);
        }
        nextAhead_ = 0;
        cachedAt_.clear();
        mainArea_ = mainArea;
        // While a step waits, a connection that comes free, or the pace's next turn, is used at
        // once for the steps after it.
        downloader_.whileWaiting([this] {
            if (!control_.cancel) requestAhead(step_ + 1);
        });
        const RunEnd end = visit(mainArea);
        downloader_.whileWaiting({});
        // A cancelled run leaves no partial files; answers that came ahead go with them.
        downloader_.abandonAll();
        return end;
    }

    const QHash<QString, Source>& visited() const { return visited_; }
    // The step counts at which tiles were skipped (before the resume point), by file.
    const QHash<QString, std::int32_t>& skippedAt() const { return skippedAt_; }

    // A polygon run visits only its area's tiles.
    void keepOnly(std::shared_ptr<const AreaTiles> tiles) { only_ = std::move(tiles); }

    // Where a run the service stopped goes on: the step of the first tile of the failing row (the
    // tile after a row of refused ones, which were filled from their parents where that could be).
    std::int32_t failingSince() const { return failingSince_; }
    // The tiles in the row that stopped it.
    int stoppedAfter() const { return stoppedAfter_; }

private:
    RunEnd visit(bool mainArea) {
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            if (control_.cancel) return RunEnd::cancelled;
            step_ = i;
            stepCount_ = tilesleft_;
            requestAhead(i);
            const TileOutcome outcome = mainArea ? mainStep(tiles_[i]) : borderStep(tiles_[i]);
            switch (outcome) {
                case TileOutcome::unanswered:
                    return RunEnd::unanswered;
                case TileOutcome::unwritable:
                    return RunEnd::cacheFailed;
                case TileOutcome::insecure:
                    return RunEnd::certificateFailed;
                case TileOutcome::cancelled:
                    return RunEnd::cancelled;
                default:
                    break;
            }
            switch (streak_.add(outcome)) {
                case FailureStreak::Stop::none:
                    break;
                case FailureStreak::Stop::failures:
                    stoppedAfter_ = streak_.failing();
                    return RunEnd::serviceFailed;
                case FailureStreak::Stop::refusals:
                    // The refused tiles were filled from their parents where that could be: the
                    // run goes on after them.
                    stoppedAfter_ = streak_.refused();
                    failingSince_ = tilesleft_;
                    return RunEnd::serviceFailed;
            }
        }
        return mainArea && control_.cancel ? RunEnd::cancelled : RunEnd::complete;
    }

    // Keeps up to the downloader's connections in flight for the tiles from step `from` on (the
    // step in work, or the ones after it while it waits) that will fetch: at or after the resume
    // point and not in the cache. With one connection nothing is requested ahead, and the run
    // makes its requests one by one.
    void requestAhead(std::size_t from) {
        const auto connections = static_cast<std::size_t>(downloader_.connections());
        if (connections <= 1) return;
        downloader_.dropBefore(step_);
        if (downloader_.drops() != drops_) {
            // A check dropped what was requested: it is requested anew.
            drops_ = downloader_.drops();
            nextAhead_ = from;
        }
        nextAhead_ = std::max(nextAhead_, from);
        while (downloader_.ahead() < connections && nextAhead_ < tiles_.size()) {
            const std::size_t j = nextAhead_;
            // The count the step of tile j sees: the main area counts after its fetch, a border
            // phase before it.
            const std::int64_t count =
                std::int64_t{stepCount_} - static_cast<std::int64_t>(j - step_) - (mainArea_ ? 0 : 1);
            // The answer lands under the side name the step's fetch downloads into.
            const QString side = cache_.side(tiles_[j], TileCache::Side::answer);
            if (control_.resumeAt < count || downloader_.requested(side) || cachedAt(j)) {
                ++nextAhead_;
                continue;
            }
            const QString address = runaddress(source_, control_.random, tiles_[j]);
            if (address.isEmpty()) return;
            // Not yet at the run's pace (or not startable): the wait's next turn tries again.
            if (!downloader_.requestAhead(address, side, j, Landing::direct)) return;
            ++nextAhead_;
        }
    }

    // Whether the tile of step j lies in the cache; looked at once: the step takes what the look
    // ahead found.
    bool cachedAt(std::size_t j) {
        const auto [known, added] = cachedAt_.try_emplace(j, false);
        if (added) known->second = cache_.has(tiles_[j]);
        return known->second;
    }

    bool resumed() const { return control_.resumeAt >= tilesleft_; }

    // A step before the resume point: nothing is looked at now, the run's end looks whether the
    // tile is there.
    void skip(const Tile& tile) {
        const QString file = cache_.file(tile);
        note(file, Source::skipped);
        if (!skippedAt_.contains(file)) skippedAt_.insert(file, tilesleft_);
    }

    void countDown() {
        --tilesleft_;
        if (progress_.stepDone) progress_.stepDone(tilesleft_);
    }

    // The fetch, with what it tells the run's report.
    TileOutcome fetch(const Tile& tile) {
        const QString file = cache_.file(tile);
        host_.yield();
        const auto known = cachedAt_.extract(step_);
        const bool before = known ? known.mapped() : cache_.has(tile);
        const TileOutcome outcome =
            before ? TileOutcome::usable : fetchuncached(source_, control_, host_, downloader_, cache_, tile, basedir_);
        note(file, before ? Source::cache : outcome == TileOutcome::usable ? Source::fetched : Source::other);
        return outcome;
    }

    void note(const QString& file, Source source) {
        Source& known = visited_[file];
        // A tile visited twice keeps what its first visit did with it.
        if (known == Source::cache || known == Source::other || known == Source::skipped) known = source;
    }

    // Fetch, fill from the parent when the service has no such tile, then count. A tile whose
    // service failed stays missing; a cancelled step is left to the resume point, uncounted.
    TileOutcome mainStep(const Tile& tile) {
        TileOutcome outcome = TileOutcome::usable;
        if (resumed()) {
            noteFetch();
            outcome = fetch(tile);
        } else {
            skip(tile);
        }
        if ((outcome == TileOutcome::missing || outcome == TileOutcome::refused) && !control_.cancel) {
            const TileOutcome filled = fillfromparent(source_, control_, host_, downloader_, cache_, tile);
            // A refused tile whose parent is merely not there stays a refusal.
            if (outcome != TileOutcome::refused || filled != TileOutcome::missing) outcome = filled;
            if (outcome == TileOutcome::usable) note(cache_.file(tile), Source::filled);
        }
        if (outcome != TileOutcome::unanswered && outcome != TileOutcome::unwritable &&
            outcome != TileOutcome::cancelled && outcome != TileOutcome::insecure) {
            countDown();
        }
        return outcome;
    }

    // Count, then fetch; a border tile that cannot be had stays missing.
    TileOutcome borderStep(const Tile& tile) {
        countDown();
        if (resumed()) {
            noteFetch();
            return fetch(tile);
        }
        skip(tile);
        return TileOutcome::usable;
    }

    // The first fetch of a row of failures is where a stopped run goes on.
    void noteFetch() {
        if (streak_.failing() == 0) failingSince_ = tilesleft_;
    }

    const TileSource& source_;
    const RunControl& control_;
    Host& host_;
    ReadAhead& downloader_;
    const TileCache& cache_;
    QString basedir_;
    const TileProgress& progress_;
    std::int32_t tilesleft_;
    StripTiles tiles_;  // found by index: the strips of a wide border are never listed tile by tile
    std::size_t nextAhead_ = 0;
    std::size_t step_ = 0;        // the step in work
    std::int32_t stepCount_ = 0;  // the count at its start
    bool mainArea_ = false;
    std::unordered_map<std::size_t, bool> cachedAt_;  // what the look ahead found in the cache, by step
    int drops_ = 0;
    FailureStreak streak_;
    int stoppedAfter_ = 0;
    std::int32_t failingSince_ = 0;
    QHash<QString, Source> visited_;
    QHash<QString, std::int32_t> skippedAt_;
    std::shared_ptr<const AreaTiles> only_;
};

// Counts the tiles the run visited as the cache holds them now.
DownloadReport report(const TileSource& source, RunEnd end, const TilePass& pass, const ReadAhead& transfers) {
    DownloadReport counts;
    counts.end = end;
    counts.lastFailure = shownaddress(source, transfers.lastFailure());
    for (auto it = pass.visited().begin(); it != pass.visited().end(); ++it) {
        if (!tileCached(it.key())) {
            ++counts.missing;
        } else if (it.value() == Source::fetched) {
            ++counts.fetched;
        } else if (it.value() == Source::filled) {
            ++counts.filled;
        } else {
            ++counts.cached;
        }
    }
    return counts;
}

// The tiles that steps before the resume point passed over and that are not in the cache (a
// later visit may have fetched one), and the count at the first of them.
std::pair<int, std::int32_t> skippedGaps(const TilePass& pass) {
    int gaps = 0;
    std::int32_t first = 0;
    for (auto it = pass.skippedAt().begin(); it != pass.skippedAt().end(); ++it) {
        if (pass.visited().value(it.key()) != Source::skipped || tileCached(it.key())) continue;
        ++gaps;
        first = std::max(first, it.value());
    }
    return {gaps, first};
}

}  // namespace

std::optional<DownloadReport> openTileCache(const TileCache& cache, Host& host) {
    const QDateTime started = QDateTime::currentDateTime();
    if (QString cause; !cache.make(&cause)) {
        DownloadReport failed;
        failed.end = RunEnd::cacheFailed;
        failed.cause =
            QStringLiteral("The tile cache %1 cannot be created: %2").arg(QDir::toNativeSeparators(cache.dir()), cause);
        host.message(failed.cause, QStringLiteral("TileScenery"), MessageIcon::warning);
        return failed;
    }
    // Files that runs stopped in the middle of a transfer or a save left beside the tiles.
    cache.removeLeftovers(started);
    return std::nullopt;
}

DownloadReport downloadrun(const QString& basedir, Host& host, UrlDownload& downloader, const RunInputs& inputs,
                           const RunControl& control, const TileProgress& progress) {
    // A cancel ends the transfer in flight at once; waits for the run's pace end with it too.
    downloader.cancelWhen([&control] { return control.cancel; });
    struct NoCancel {
        UrlDownload& downloader;
        ~NoCancel() { downloader.cancelWhen({}); }
    } noCancel{downloader};
    const TileSource& source = inputs.source;
    ReadAhead transfers(
        downloader, RequestPacer(source.runRate(), source.net.slowestRate),
        [&control, &host](std::chrono::milliseconds wait) { return waitUnlessCancelled(control.cancel, host, wait); });
    const TileCache cache(basedir, source.cacheId());
    TilePass pass(source, control, host, transfers, cache, basedir, progress);
    // Ends the run early: for an unusable cache or a failing service the message with its cause.
    const auto stop = [&](RunEnd end) {
        DownloadReport ended = report(source, end, pass, transfers);
        if (end == RunEnd::certificateFailed) {
            ended.cause = ended.lastFailure;
            host.message(ended.cause, QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        if (end == RunEnd::cacheFailed) {
            ended.cause = ended.lastFailure;
            host.message(QStringLiteral("The tile cache cannot be written: %1").arg(ended.cause),
                         QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        if (end == RunEnd::serviceFailed) {
            ended.cause = ended.lastFailure;
            ended.resumeAt = pass.failingSince();
            host.message(QStringLiteral("The tile service failed for %1 tiles in a row (%2); the download stopped "
                                        "at %3 tiles left")
                             .arg(pass.stoppedAfter())
                             .arg(ended.cause)
                             .arg(ended.resumeAt),
                         QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        return ended;
    };
    if (!source.builtin) {
        // Nothing is asked outside the provider's zoom range: the run is refused before its first request.
        const QString refusal = zoomRefusal(source.row, inputs.border > 0 ? 13 : inputs.mainZoom(), inputs.mainZoom());
        if (!refusal.isEmpty()) {
            DownloadReport refused = report(source, RunEnd::providerRefused, pass, transfers);
            refused.cause = refusal;
            host.message(refusal, QStringLiteral("TileScenery"), MessageIcon::warning);
            return refused;
        }
    }
    pass.keepOnly(inputs.polygon);

    for (const RunPhase& phase : runPhases(inputs.area, inputs.highQuality, inputs.border)) {
        const RunEnd end = pass.walk(phase.strips);
        if (end != RunEnd::complete) return stop(end);
        // Steps the resume point passed over count as done only when their tiles are there: a
        // resume point from another count (another area, mode or provider) must not pass for a
        // whole level.
        if (const auto [gaps, firstGap] = skippedGaps(pass); gaps > 0) {
            DownloadReport ended = report(source, RunEnd::skippedMissing, pass, transfers);
            ended.resumeAt = firstGap;
            ended.cause = QStringLiteral("%1 tiles before the resume point are not in the tile cache").arg(gaps);
            host.message(QStringLiteral("The download passed over %1 tiles before its resume point that are not in "
                                        "the tile cache; started again, it goes on from %2 tiles left")
                             .arg(gaps)
                             .arg(firstGap),
                         QStringLiteral("TileScenery"), MessageIcon::warning);
            return ended;
        }
        if (progress.phaseDone) progress.phaseDone(phase.zoom);
    }
    return report(source, RunEnd::complete, pass, transfers);
}

}  // namespace ts

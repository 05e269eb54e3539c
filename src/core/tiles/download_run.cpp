#include "core/tiles/download_run.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/app/paths.h"
#include "core/geo/tile_steps.h"
#include "core/platform/cached_tile.h"
#include "core/platform/file_exists.h"
#include "core/platform/native_path.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/parent_fill.h"
#include "core/tiles/provider_choice.h"
#include "core/tiles/read_ahead.h"
#include "core/tiles/run_wait.h"
#include "core/tiles/tile_address.h"

namespace ts {

namespace {

// What became of a tile in this run, before the cache is looked at once more at its end.
enum class Source { cache, fetched, filled, other };

// The tile steps of one run. It keeps the run's own count of steps left and reports it after
// every step; a recount while a fetch yields cannot change it.
class TilePass {
public:
    TilePass(JobState& state, Host& host, ReadAhead& downloader, const NetLimits& net, const TileProgress& progress,
             std::int32_t tilesleft)
        : state_(state), host_(host), downloader_(downloader), net_(net), progress_(progress), tilesleft_(tilesleft) {}

    // Visits every tile of the strips, rows outer and columns inner, after setting running; a
    // step starts only while running is still set. The main area and the border phases differ in
    // their steps, and in a click handled during their last tile: it cancels the main area, while
    // a border phase ends as complete (the next phase sets running again, unless the host keeps
    // the cancel).
    RunEnd walk(const std::vector<TileStrip>& strips) {
        if (state_.running || !host_.keepsCancel() || strips.front().phase == StepPhase::mainArea) {
            state_.running = true;
        }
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
        const RunEnd end = visit(mainArea);
        // A cancelled run leaves no partial files; answers that came ahead go with them.
        downloader_.abandonAll();
        return end;
    }

    const QHash<QString, Source>& visited() const { return visited_; }
    // Why the run's own writes in the cache (a filled tile, the record) failed; empty when none did.
    const QString& cacheFailure() const { return cacheFailure_; }

    // A polygon run visits only its area's tiles.
    void keepOnly(std::shared_ptr<const AreaTiles> tiles) { only_ = std::move(tiles); }

    // Where a run the service stopped goes on: the step of the first tile of the failing row (the
    // tile after a row of forbidden ones, which were filled from their parents where that could be).
    std::int32_t failingSince() const { return failingSince_; }
    // The tiles in the row that stopped it.
    int stoppedAfter() const { return stoppedAfter_; }

private:
    RunEnd visit(bool mainArea) {
        for (std::size_t i = 0; i < tiles_.size(); ++i) {
            if (!state_.running) return RunEnd::cancelled;
            requestAhead(i, mainArea);
            const TileOutcome outcome = mainArea ? mainStep(tiles_[i]) : borderStep(tiles_[i]);
            if (outcome == TileOutcome::unanswered) return RunEnd::unanswered;
            if (outcome == TileOutcome::unwritable) return RunEnd::cacheFailed;
            if (outcome == TileOutcome::certificate) return RunEnd::certificateFailed;
            if (outcome == TileOutcome::cancelled) return RunEnd::cancelled;
            if (outcome != TileOutcome::failed) {
                failedInARow_ = 0;
            } else if (++failedInARow_ >= net_.failuresInARow) {
                stoppedAfter_ = failedInARow_;
                return RunEnd::serviceFailed;
            }
            // A service that forbids tile after tile (and their parents) is not asked on and on.
            if (downloader_.forbiddenInARow() == 0) {
                forbiddenTiles_ = 0;
            } else if (++forbiddenTiles_ >= net_.forbiddenInARow) {
                stoppedAfter_ = forbiddenTiles_;
                failingSince_ = tilesleft_;
                return RunEnd::serviceFailed;
            }
        }
        return mainArea && !state_.running ? RunEnd::cancelled : RunEnd::complete;
    }

    // Keeps up to the downloader's connections in flight for the step in work and the steps
    // after it that will fetch: at or after the resume point and not in the cache. With one
    // connection nothing is requested ahead, and the run makes its requests one by one.
    void requestAhead(std::size_t step, bool mainArea) {
        const auto connections = static_cast<std::size_t>(downloader_.connections());
        if (connections <= 1) return;
        downloader_.dropBefore(step);
        if (downloader_.drops() != drops_) {
            // A check dropped what was requested: from the step in work on, it is requested anew.
            drops_ = downloader_.drops();
            nextAhead_ = step;
        }
        nextAhead_ = std::max(nextAhead_, step);
        while (downloader_.ahead() < connections && nextAhead_ < tiles_.size()) {
            const std::size_t j = nextAhead_;
            // The count the step of tile j sees: the main area counts after its fetch, a border
            // phase before it.
            const std::int64_t count =
                std::int64_t{tilesleft_} - static_cast<std::int64_t>(j - step) - (mainArea ? 0 : 1);
            const QString file = tilefilename(state_.tilesdir, tiles_[j]);
            // The answer lands under the side name the step's fetch downloads into.
            const QString side = answerfilename(file);
            if (state_.resumeat < count || downloader_.requested(side) || tileCached(file)) {
                ++nextAhead_;
                continue;
            }
            const QString address = runaddress(state_, tiles_[j]);
            if (address.isEmpty()) return;
            // Not yet at the run's pace (or not startable): the next step tries again.
            if (!downloader_.requestAhead(address, side, j)) return;
            ++nextAhead_;
        }
    }

    bool resumed() const { return state_.resumeat >= tilesleft_; }

    void countDown() {
        --tilesleft_;
        if (progress_.stepDone) progress_.stepDone(tilesleft_);
    }

    // The fetch, with what it tells the run's report.
    TileOutcome fetch(const Tile& tile) {
        const QString file = tilefilename(state_.tilesdir, tile);
        const bool before = tileCached(file);
        const TileOutcome outcome = fetchtile(state_, host_, downloader_, tile);
        note(file, before ? Source::cache : outcome == TileOutcome::usable ? Source::fetched : Source::other);
        return outcome;
    }

    void note(const QString& file, Source source) {
        Source& known = visited_[file];
        // A tile visited twice keeps what its first visit did with it.
        if (known == Source::cache || known == Source::other) known = source;
    }

    // Fetch, fill from the parent when the service has no such tile, then count. A tile whose
    // service failed stays missing; a cancelled step is left to the resume point, uncounted.
    TileOutcome mainStep(const Tile& tile) {
        TileOutcome outcome = TileOutcome::usable;
        if (resumed()) {
            noteFetch();
            outcome = fetch(tile);
        } else {
            note(tilefilename(state_.tilesdir, tile), Source::cache);
        }
        if (outcome == TileOutcome::missing && state_.running) {
            outcome = fillfromparent(state_, host_, downloader_, tile, &cacheFailure_);
            if (outcome == TileOutcome::usable) note(tilefilename(state_.tilesdir, tile), Source::filled);
        }
        if (outcome != TileOutcome::unanswered && outcome != TileOutcome::unwritable &&
            outcome != TileOutcome::cancelled && outcome != TileOutcome::certificate) {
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
        note(tilefilename(state_.tilesdir, tile), Source::cache);
        return TileOutcome::usable;
    }

    // The first fetch of a row of failures is where a stopped run goes on.
    void noteFetch() {
        if (failedInARow_ == 0) failingSince_ = tilesleft_;
    }

    JobState& state_;
    Host& host_;
    ReadAhead& downloader_;
    const NetLimits& net_;
    const TileProgress& progress_;
    std::int32_t tilesleft_;
    StripTiles tiles_;  // found by index: the strips of a wide border are never listed tile by tile
    std::size_t nextAhead_ = 0;
    int drops_ = 0;
    int failedInARow_ = 0;
    int forbiddenTiles_ = 0;
    int stoppedAfter_ = 0;
    std::int32_t failingSince_ = 0;
    QHash<QString, Source> visited_;
    QString cacheFailure_;
    std::shared_ptr<const AreaTiles> only_;
};

// Files that runs leave beside the tiles when they are stopped in the middle of a transfer or a
// save: the tile's name, then a suffix (".part", ".ahead", ".parent", a save file's own).
// Those older than this run are removed; tiles themselves stay.
// A link under such a name is never a run's own (links are looked at themselves, dangling ones
// too), so it goes whatever its age; removing it removes the link, never what it points to.
void removeLeftovers(const QString& tilesdir, const QDateTime& started) {
    static const QRegularExpression leftover(QStringLiteral(R"(^\d+_\d+_\d+\.jpg\..+$)"));
    const QFileInfoList files = QDir(tilesdir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (!leftover.match(file.fileName()).hasMatch()) continue;
        if (file.isSymLink() || file.lastModified() < started) QFile::remove(file.absoluteFilePath());
    }
}

// Counts the tiles the run visited as the cache holds them now.
DownloadReport report(RunEnd end, const TilePass& pass, const ReadAhead& transfers) {
    DownloadReport counts;
    counts.end = end;
    counts.lastFailure = transfers.lastFailure();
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

}  // namespace

std::optional<DownloadReport> openTileCache(JobState& state, Host& host) {
    const QDateTime started = QDateTime::currentDateTime();
    state.tilesdir = Paths(state.basedir).tilesDir(providerid(state));
    std::error_code notMade;
    if (!QFileInfo(state.tilesdir).isDir()) std::filesystem::create_directories(nativePath(state.tilesdir), notMade);
    if (!QFileInfo(state.tilesdir).isDir()) {
        // The system's reason; a file in the directory's place gives none, so it is named.
        const QString cause = notMade ? QString::fromStdString(notMade.message())
                                      : QStringLiteral("a file stands where the directory belongs");
        DownloadReport failed;
        failed.end = RunEnd::cacheFailed;
        failed.cause = QStringLiteral("The tile cache %1 cannot be created: %2")
                           .arg(QDir::toNativeSeparators(state.tilesdir), cause);
        host.message(failed.cause, QStringLiteral("TileScenery"), MessageIcon::warning);
        return failed;
    }
    removeLeftovers(state.tilesdir, started);
    return std::nullopt;
}

DownloadReport downloadrun(JobState& state, Host& host, UrlDownload& downloader, const RunInputs& inputs,
                           const TileProgress& progress) {
    // A cancel ends the transfer in flight at once; waits for the run's pace end with it too.
    downloader.cancelWhen([&state] { return !state.running; });
    struct NoCancel {
        UrlDownload& downloader;
        ~NoCancel() { downloader.cancelWhen({}); }
    } noCancel{downloader};
    ReadAhead transfers(
        downloader, RequestPacer(inputs.net.rate, inputs.net.slowestRate),
        [&state, &host](std::chrono::milliseconds wait) { return waitwhilerunning(state, host, wait); });
    TilePass pass(state, host, transfers, inputs.net, progress, state.tilesleft);
    // Ends the run early: for an unusable cache or a failing service the message with its cause.
    const auto stop = [&](RunEnd end) {
        DownloadReport ended = report(end, pass, transfers);
        if (end == RunEnd::certificateFailed) {
            ended.cause = transfers.lastFailure();
            host.message(ended.cause, QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        if (end == RunEnd::cacheFailed) {
            ended.cause = pass.cacheFailure().isEmpty() ? transfers.lastFailure() : pass.cacheFailure();
            host.message(QStringLiteral("The tile cache cannot be written: %1").arg(ended.cause),
                         QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        if (end == RunEnd::serviceFailed) {
            ended.cause = transfers.lastFailure();
            state.resumeat = pass.failingSince();
            host.message(QStringLiteral("The tile service failed for %1 tiles in a row (%2); the download stopped "
                                        "at %3 tiles left")
                             .arg(pass.stoppedAfter())
                             .arg(ended.cause)
                             .arg(state.resumeat),
                         QStringLiteral("TileScenery"), MessageIcon::warning);
        }
        return ended;
    };
    if (inputs.provider) {
        // Nothing is asked outside the provider's zoom range: the run is refused before its first request.
        const QString refusal =
            zoomRefusal(*inputs.provider, inputs.border > 0 ? 13 : inputs.mainZoom(), inputs.mainZoom());
        if (!refusal.isEmpty()) {
            DownloadReport refused = report(RunEnd::providerRefused, pass, transfers);
            refused.cause = refusal;
            host.message(refusal, QStringLiteral("TileScenery"), MessageIcon::warning);
            return refused;
        }
    }
    pass.keepOnly(inputs.polygon);

    for (const RunPhase& phase : runPhases(inputs.area, inputs.highQuality, inputs.border)) {
        const RunEnd end = pass.walk(phase.strips);
        if (end != RunEnd::complete) return stop(end);
        if (progress.phaseDone) progress.phaseDone(phase.zoom);
    }
    return report(RunEnd::complete, pass, transfers);
}

}  // namespace ts

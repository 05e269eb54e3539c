#include "core/tiles/download_run.h"

#include <QDir>
#include <vector>

#include "core/app/field_numbers.h"
#include "core/app/paths.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_steps.h"
#include "core/platform/file_exists.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/parent_fill.h"

namespace ts {

namespace {

QString noticeText(int zoom) { return QStringLiteral("Download Zoom=%1 ok !").arg(zoom); }

// The tile steps of one run. It keeps the run's own count of steps left: the window's tilesleft
// and Text7 show it after every step, but a recount while a fetch yields cannot change it.
class TilePass {
public:
    TilePass(JobState& state, Host& host, UrlDownload& downloader, std::int32_t tilesleft)
        : state_(state), host_(host), downloader_(downloader), tilesleft_(tilesleft) {}

    // Visits every tile of the strips, rows outer and columns inner, after setting running; a
    // step starts only while running is still set. The main area and the border phases differ in
    // their steps, and in a click handled during their last tile: it cancels the main area, while
    // a border phase ends as complete (the next phase sets running again).
    RunEnd walk(const std::vector<TileStrip>& strips) {
        state_.running = true;
        const bool mainArea = strips.front().phase == StepPhase::mainArea;
        for (const TileStrip& strip : strips) {
            for (std::int32_t row = strip.rows.first; row <= strip.rows.last; ++row) {
                for (std::int32_t col = strip.cols.first; col <= strip.cols.last; ++col) {
                    if (!state_.running) return RunEnd::cancelled;
                    const Tile tile{strip.zoom, col, row};
                    const TileOutcome outcome = mainArea ? mainStep(tile) : borderStep(tile);
                    if (outcome == TileOutcome::unanswered) return RunEnd::unanswered;
                }
            }
        }
        return mainArea && !state_.running ? RunEnd::cancelled : RunEnd::complete;
    }

private:
    bool resumed() const { return state_.resumeat >= tilesleft_; }

    void countDown() {
        state_.tilesleft = --tilesleft_;
        host_.setText(Field::Text7, countText(tilesleft_));
    }

    // Fetch, fill from the parent when that failed, then count.
    TileOutcome mainStep(const Tile& tile) {
        TileOutcome outcome = resumed() ? fetchtile(state_, host_, downloader_, tile) : TileOutcome::usable;
        if (outcome == TileOutcome::missing) outcome = fillfromparent(state_, host_, downloader_, tile);
        if (outcome != TileOutcome::unanswered) countDown();
        return outcome;
    }

    // Count, then fetch; a border tile that cannot be had stays missing.
    TileOutcome borderStep(const Tile& tile) {
        countDown();
        return resumed() ? fetchtile(state_, host_, downloader_, tile) : TileOutcome::usable;
    }

    JobState& state_;
    Host& host_;
    UrlDownload& downloader_;
    std::int32_t tilesleft_;
};

RunEnd lowquality(TilePass& pass, const TileArea& area) { return pass.walk({mainAreaStrip(area, false)}); }
RunEnd highquality(TilePass& pass, const TileArea& area) { return pass.walk({mainAreaStrip(area, true)}); }

std::vector<TileStrip> zoom13Rings(const TileArea& area, int border) {
    std::vector<TileStrip> rings;
    for (int ring = 0; ring <= border; ++ring) {
        for (const TileStrip& strip : zoom13Ring(area, ring)) rings.push_back(strip);
    }
    return rings;
}

// What a run that does not complete does before it ends: the import and download commands come
// back, the tile count is made anew (Text7 keeps the count shown at the cancel) and the preview
// shows the globe.
RunEnd cancelcleanup(JobState& state, Host& host, RunEnd end) {
    host.repaint();
    host.setCommandEnabled(Command::google, true);
    host.setCommandEnabled(Command::download, true);
    host.focusCommand(Command::download);
    counttiles(state, host);
    showsourcepicture(state, host, QStringLiteral("globus.jpg"));
    host.repaint();
    state.running = false;
    return end;
}

}  // namespace

RunEnd downloadrun(JobState& state, Host& host, UrlDownload& downloader) {
    state.tilesdir = Paths(state.basedir).tilesDir();
    if (!fileexists(state.tilesdir)) QDir().mkpath(state.tilesdir);

    host.setCommandEnabled(Command::deleteTemp, false);
    host.setCommandEnabled(Command::download, false);
    host.setCommandEnabled(Command::google, false);
    host.setFieldEnabled(Field::Text7, false);
    host.focusMaskmodus();

    const auto inputs = runinputs(state, host);
    if (!inputs) return cancelcleanup(state, host, RunEnd::cancelled);
    const TileArea& area = inputs->area;
    TilePass pass(state, host, downloader, state.tilesleft);

    RunEnd end = inputs->highQuality ? highquality(pass, area) : lowquality(pass, area);
    if (end != RunEnd::complete) return cancelcleanup(state, host, end);
    host.notice(noticeText(inputs->highQuality ? 16 : 15));
    host.repaint();

    if (inputs->border > 0) {
        end = pass.walk(zoom14Frame(area));
        if (end != RunEnd::complete) return cancelcleanup(state, host, end);
        host.notice(noticeText(14));
        host.repaint();

        end = pass.walk(zoom13Rings(area, inputs->border));
        if (end != RunEnd::complete) return cancelcleanup(state, host, end);
        host.notice(noticeText(13));
    }

    host.setCommandEnabled(Command::google, true);
    host.setCommandEnabled(Command::Createbmp, true);
    host.focusCommand(Command::Createbmp);
    showsourcepicture(state, host, QStringLiteral("globus.jpg"));
    host.repaint();
    host.beep(800, 500);
    return RunEnd::complete;
}

}  // namespace ts

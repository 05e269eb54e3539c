#include "core/tiles/download_run.h"

#include <QDir>

#include "core/app/field_numbers.h"
#include "core/app/paths.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_steps.h"
#include "core/platform/file_exists.h"
#include "core/tiles/fetch_parts.h"
#include "core/tiles/fetch_tile.h"
#include "core/tiles/main_area.h"

namespace ts {

namespace {

QString noticeText(int zoom) { return QStringLiteral("Download Zoom=%1 ok !").arg(zoom); }

// One border phase: count before fetch, no parent fallback.
PassEnd borderphase(JobState& state, Host& host, UrlDownload& downloader, const std::vector<TileStrip>& strips) {
    state.running = true;
    for (const TileStrip& strip : strips) {
        for (std::int32_t row = strip.rows.first; row <= strip.rows.last; ++row) {
            for (std::int32_t col = strip.cols.first; col <= strip.cols.last; ++col) {
                state.zoom = strip.zoom;
                state.tilex = col;
                state.tiley = row;
                state.tilefile = tilefilename(state);
                if (!state.running) {
                    cancelcleanup(state, host);
                    return PassEnd::cancelled;
                }
                --state.tilesleft;
                host.setText(Field::Text7, countText(state.tilesleft));
                state.tileok = true;
                if (state.resumeat >= state.tilesleft && fetchtile(state, host, downloader) == TileStep::unanswered) {
                    return PassEnd::unanswered;
                }
            }
        }
    }
    // A click handled during the phase's last tile has no effect: the next phase sets running
    // again, or the run ends as complete.
    return PassEnd::complete;
}

// Whether the run ends after a pass. A cancelled pass has cleaned up already; an unanswered
// verification ends the run as a cancel would, so the commands do not stay disabled.
bool ended(PassEnd end, JobState& state, Host& host) {
    if (end == PassEnd::unanswered) cancelcleanup(state, host);
    return end != PassEnd::complete;
}

}  // namespace

bool downloadrun(JobState& state, Host& host, UrlDownload& downloader) {
    state.tilesdir = Paths(state.basedir).tilesDir();
    if (!fileexists(state.tilesdir)) QDir().mkpath(state.tilesdir);

    host.setCommandEnabled(Command::deleteTemp, false);
    host.setCommandEnabled(Command::download, false);
    host.setCommandEnabled(Command::google, false);
    host.setFieldEnabled(Field::Text7, false);
    host.focusMaskmodus();

    // Corners that hold no number give no area: the run ends as a cancelled one would.
    if (!tilearea(state, host)) {
        cancelcleanup(state, host);
        return true;
    }
    const TileArea area = TileArea::of(state);
    const bool highQuality = host.quality();
    const int border = state.border;

    const PassEnd main = highQuality ? highquality(state, host, downloader) : lowquality(state, host, downloader);
    if (ended(main, state, host)) return main != PassEnd::unanswered;
    host.notice(noticeText(highQuality ? 16 : 15));
    host.repaint();

    if (border > 0) {
        PassEnd end = borderphase(state, host, downloader, zoom14Frame(area));
        if (ended(end, state, host)) return end != PassEnd::unanswered;
        host.notice(noticeText(14));
        host.repaint();

        std::vector<TileStrip> rings;
        for (int ring = 0; ring <= border; ++ring) {
            for (const TileStrip& strip : zoom13Ring(area, ring)) rings.push_back(strip);
        }
        end = borderphase(state, host, downloader, rings);
        if (ended(end, state, host)) return end != PassEnd::unanswered;
        host.notice(noticeText(13));
    }

    host.setCommandEnabled(Command::google, true);
    host.setCommandEnabled(Command::Createbmp, true);
    host.focusCommand(Command::Createbmp);
    showSourcePicture(state, host, QStringLiteral("globus.jpg"));
    host.repaint();
    host.beep(800, 500);
    return true;
}

}  // namespace ts

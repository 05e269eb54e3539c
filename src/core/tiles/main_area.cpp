#include "core/tiles/main_area.h"

#include <QFile>

#include "core/app/field_numbers.h"
#include "core/geo/tile_area.h"
#include "core/geo/tile_steps.h"
#include "core/platform/save_jpeg.h"
#include "core/tiles/fetch_parts.h"
#include "core/tiles/filled_tiles.h"

namespace ts {

namespace {

constexpr int tileSize = 256;

PassEnd mainpass(JobState& state, Host& host, UrlDownload& downloader, bool highQuality) {
    // The area is taken once: a recount while the pass yields must not move it.
    const TileStrip strip = mainAreaStrip(TileArea::of(state), highQuality);
    state.zoom = strip.zoom;
    state.running = true;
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
            state.tileok = true;
            if (state.resumeat >= state.tilesleft && fetchtile(state, host, downloader) == TileStep::unanswered) {
                return PassEnd::unanswered;
            }
            if (!state.tileok && fillfromparent(state, host, downloader) == TileStep::unanswered) {
                return PassEnd::unanswered;
            }
            --state.tilesleft;
            host.setText(Field::Text7, countText(state.tilesleft));
        }
    }
    if (!state.running) {
        cancelcleanup(state, host);
        return PassEnd::cancelled;
    }
    return PassEnd::complete;
}

// Floor division: the parent of column x is x div 2 whatever the sign.
std::int32_t half(std::int32_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

PassEnd lowquality(JobState& state, Host& host, UrlDownload& downloader) {
    return mainpass(state, host, downloader, false);
}

PassEnd highquality(JobState& state, Host& host, UrlDownload& downloader) {
    return mainpass(state, host, downloader, true);
}

QPoint parentquarter(std::int32_t x, std::int32_t y) { return {(x & 1) * tileSize / 2, (y & 1) * tileSize / 2}; }

QImage enlargequarter(const QImage& parent, QPoint quarter) {
    return parent.convertToFormat(QImage::Format_RGB32)
        .copy(quarter.x(), quarter.y(), tileSize / 2, tileSize / 2)
        .scaled(tileSize, tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TileStep fillfromparent(JobState& state, Host& host, UrlDownload& downloader) {
    const std::int32_t x = state.tilex;
    const std::int32_t y = state.tiley;
    const std::int16_t mainZoom = state.zoom;
    state.retries = 3;
    state.zoom = static_cast<std::int16_t>(mainZoom - 1);
    state.tilex = half(x);
    state.tiley = half(y);
    const QPoint quarter = parentquarter(x, y);
    const KeptTile kept(state);

    TileStep step = TileStep::goOn;
    for (;;) {
        // The parent goes into the missing tile's file: it is never looked for in the cache and
        // never stored under its own name.
        const QString address = attemptAddress(state);
        if (!downloadTries(state, host, downloader, address, kept)) break;
        const QByteArray answer = readAnswer(state.tilefile);
        const AnswerKind kind = judgeanswer(answer);
        if (kind == AnswerKind::jpeg) {
            if (state.retries <= 0) {
                QFile::remove(state.tilefile);
                break;
            }
            const QImage parent = loadPicture(answer);
            if (parent.isNull()) {
                --state.retries;
                QFile::remove(state.tilefile);
                continue;
            }
            const QImage tile = enlargequarter(parent, quarter);
            host.showPreview(tile);
            if (savejpeg(tile, state.tilefile, 100)) {
                // The parent must not stay under the tile's name: the tile stays missing.
                QFile::remove(state.tilefile);
            } else {
                state.tileok = true;
                recordFilled(state.tilesdir, {mainZoom, x, y});  // so that it can be found and fetched again
            }
            break;
        }
        if (kind == AnswerKind::refusal) {
            step = verification(state, host, address, kept);
            if (step == TileStep::unanswered) break;
            continue;
        }
        // Whatever else arrived is the parent's answer, never the tile: it does not stay under
        // the tile's name, even when it loads as a picture.
        QFile::remove(state.tilefile);
        break;
    }
    state.tilex = x;
    state.tiley = y;
    state.zoom = mainZoom;
    return step;
}

void cancelcleanup(JobState& state, Host& host) {
    host.repaint();
    host.setCommandEnabled(Command::google, true);
    host.setCommandEnabled(Command::download, true);
    host.focusCommand(Command::download);
    counttiles(state, host);
    showSourcePicture(state, host, QStringLiteral("globus.jpg"));
    host.repaint();
    state.running = false;
}

}  // namespace ts

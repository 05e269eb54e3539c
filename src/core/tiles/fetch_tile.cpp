#include "core/tiles/fetch_tile.h"

#include <QFile>

#include "core/app/paths.h"
#include "core/platform/file_exists.h"
#include "core/tiles/fetch_parts.h"
#include "core/tiles/filled_tiles.h"
#include "core/tiles/jpeg_check.h"

namespace ts {

QString tilefilename(const JobState& state) {
    return state.tilesdir + Paths::tileName(state.zoom, state.tilex, state.tiley);
}

TileStep fetchtile(JobState& state, Host& host, UrlDownload& downloader) {
    const KeptTile kept(state);
    yieldKeeping(state, host, kept);
    state.retries = 3;
    for (;;) {
        state.tileok = false;
        if (fileexists(state.tilefile)) {
            state.tileok = true;
            return TileStep::goOn;
        }
        // The address stays the same for all tries of one attempt.
        const QString address = attemptAddress(state);
        if (!downloadTries(state, host, downloader, address, kept)) return TileStep::goOn;

        const QByteArray answer = readAnswer(state.tilefile);
        switch (judgeanswer(answer)) {
            case AnswerKind::jpeg: {
                if (state.retries <= 0) {
                    QFile::remove(state.tilefile);
                    return TileStep::goOn;
                }
                if (host.previewShown()) {
                    const QImage tile = loadPicture(answer);
                    if (!tile.isNull()) {
                        host.showPreview(tile);
                        state.tileok = true;
                        forgetFilled(state.tilesdir, {currentTile(state)});  // whole now, no longer filled
                        return TileStep::goOn;
                    }
                } else if (jpegLoads(answer)) {
                    state.tileok = true;
                    forgetFilled(state.tilesdir, {currentTile(state)});  // whole now, no longer filled
                    return TileStep::goOn;
                }
                --state.retries;
                QFile::remove(state.tilefile);
                continue;
            }
            case AnswerKind::png:
            case AnswerKind::tooShort:
            case AnswerKind::notFound:
                QFile::remove(state.tilefile);
                return TileStep::goOn;
            case AnswerKind::gif:
                QFile::remove(state.tilefile);
                showSourcePicture(state, host, QStringLiteral("noimage.jpg"));
                return TileStep::goOn;
            case AnswerKind::refusal:
                // A new attempt follows, with a new server number; retries keeps its value.
                if (verification(state, host, address, kept) == TileStep::unanswered) return TileStep::unanswered;
                continue;
            case AnswerKind::other:
                dropUnlessPicture(state.tilefile, answer);
                return TileStep::goOn;
        }
    }
}

}  // namespace ts

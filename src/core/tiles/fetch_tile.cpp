#include "core/tiles/fetch_tile.h"

#include <QFile>
#include <QImage>

#include "core/app/paths.h"
#include "core/platform/cached_tile.h"
#include "core/platform/file_exists.h"
#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/filled_tiles.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"
#include "core/tiles/tile_request.h"

namespace ts {

namespace {

// Whether a downloaded JPEG loads, shown in the preview where there is one; without a preview it
// is only checked, which costs a fraction of a decoding.
bool takejpeg(Host& host, const QByteArray& content) {
    if (!host.previewShown()) return jpegLoads(content);
    const QImage tile = QImage::fromData(content);
    if (tile.isNull()) return false;
    host.showPreview(tile);
    return true;
}

// A provider's PNG (or WebP) answer: kept as a JPEG tile, its transparent pixels white.
TileOutcome takepicture(JobState& state, Host& host, const Tile& tile, const QString& file, const QByteArray& content) {
    const QImage picture = pictureOnWhite(content);
    if (picture.isNull() || savejpeg(picture, file, 100)) {
        QFile::remove(file);
        return TileOutcome::missing;
    }
    if (host.previewShown()) host.showPreview(picture);
    forgetFilled(state.tilesdir, {tile});
    return TileOutcome::usable;
}

}  // namespace

QString tilefilename(const QString& tilesdir, const Tile& tile) {
    return tilesdir + Paths::tileName(tile.zoom, tile.x, tile.y);
}

TileOutcome fetchtile(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile) {
    host.yield();
    const QString file = tilefilename(state.tilesdir, tile);
    int retries = 3;  // loads of a downloaded JPEG that may fail; a verification keeps the count
    for (;;) {
        if (tileCached(file)) return TileOutcome::usable;
        const Answer answer = requestanswer(state, host, downloader, tile, file);
        if (answer.unwritable) return TileOutcome::unwritable;
        if (answer.certificate) return TileOutcome::certificate;
        if (!answer.arrived) return TileOutcome::missing;
        if (answer.noTile) {
            // A placeholder, never the tile: the run fills it from its parent.
            QFile::remove(file);
            return TileOutcome::missing;
        }

        switch (judgeanswer(answer.content)) {
            case AnswerKind::jpeg:
                if (retries > 0 && takejpeg(host, answer.content)) {
                    forgetFilled(state.tilesdir, {tile});  // whole now, no longer filled
                    return TileOutcome::usable;
                }
                QFile::remove(file);
                if (retries <= 0) return TileOutcome::missing;
                --retries;
                continue;
            case AnswerKind::png:
                if (state.provider) return takepicture(state, host, tile, file, answer.content);
                QFile::remove(file);
                return TileOutcome::missing;
            case AnswerKind::tooShort:
            case AnswerKind::notFound:
                QFile::remove(file);
                return TileOutcome::missing;
            case AnswerKind::gif:
                QFile::remove(file);
                showsourcepicture(state, host, QStringLiteral("noimage.jpg"));
                return TileOutcome::missing;
            case AnswerKind::refusal:
                // A new attempt follows, with a new server number; what was requested ahead
                // would be refused as well.
                downloader.abandonAll();
                if (verification(state, host, answer.address, file) == CheckAnswer::unanswered) {
                    return TileOutcome::unanswered;
                }
                continue;
            case AnswerKind::other:
                if (state.provider) return takepicture(state, host, tile, file, answer.content);
                // It stays only when it loads as a picture (a format the judging does not know,
                // such as WebP): an error page of a server, a router or a captive portal would
                // otherwise be taken for the tile by every later run and by the build.
                if (QImage::fromData(answer.content).isNull()) QFile::remove(file);
                return TileOutcome::missing;
        }
    }
}

void showsourcepicture(const JobState& state, Host& host, const QString& name) {
    const QImage picture(Paths(state.basedir).sourceFile(name));
    if (!picture.isNull()) host.showPreview(picture);
}

}  // namespace ts

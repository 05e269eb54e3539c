#include "core/tiles/fetch_tile.h"

#include <QFile>
#include <QImage>
#include <filesystem>
#include <system_error>

#include "core/app/paths.h"
#include "core/platform/cached_tile.h"
#include "core/platform/file_exists.h"
#include "core/platform/native_path.h"
#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/filled_tiles.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"
#include "core/tiles/retry_policy.h"
#include "core/tiles/tile_request.h"

namespace ts {

namespace {

// Whether a downloaded JPEG loads, shown in the preview where there is one; without a preview it
// is only checked, which costs a fraction of a decoding.
bool takejpeg(Host& host, const QByteArray& content) {
    if (!host.previewShown()) return jpegLoads(content);
    if (!endsWithEndMarker(content)) return false;  // a cut answer would load, padded with grey
    const QImage tile = QImage::fromData(content);
    if (tile.isNull()) return false;
    host.showPreview(tile);
    return true;
}

// A provider's PNG (or WebP) answer, which lies under the side name: kept as a JPEG tile under
// the tile's name, its transparent pixels white.
TileOutcome takepicture(JobState& state, Host& host, const Tile& tile, const QString& file, const QString& side,
                        const QByteArray& content) {
    const QImage picture = pictureOnWhite(content);
    QFile::remove(side);
    if (picture.isNull()) return TileOutcome::missing;
    if (savejpeg(picture, file, 100)) return TileOutcome::unwritable;
    if (host.previewShown()) host.showPreview(picture);
    forgetFilled(state.tilesdir, {tile});
    return TileOutcome::usable;
}

}  // namespace

QString tilefilename(const QString& tilesdir, const Tile& tile) {
    return tilesdir + Paths::tileName(tile.zoom, tile.x, tile.y);
}

QString answerfilename(const QString& tilefile) { return tilefile + QStringLiteral(".answer"); }

namespace {

// The judged answer takes the tile's name.
bool land(const QString& side, const QString& file) {
    std::error_code error;
    std::filesystem::rename(nativePath(side), nativePath(file), error);
    if (error) QFile::remove(side);
    return !error;
}

}  // namespace

TileOutcome fetchtile(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile) {
    host.yield();
    const QString file = tilefilename(state.tilesdir, tile);
    const QString side = answerfilename(file);
    int retries = 3;  // loads of a downloaded JPEG that may fail; a verification keeps the count
    for (;;) {
        if (tileCached(file)) return TileOutcome::usable;
        const Answer answer = requestanswer(state, host, downloader, tile, side);
        if (answer.unwritable) return TileOutcome::unwritable;
        if (answer.certificate) return TileOutcome::certificate;
        if (answer.cancelled) return TileOutcome::cancelled;
        if (answer.failed) return TileOutcome::failed;
        if (!answer.arrived) return TileOutcome::missing;
        if (answer.noTile) {
            // A placeholder, never the tile: the run fills it from its parent.
            QFile::remove(side);
            return TileOutcome::missing;
        }

        const AnswerKind kind = judgeanswer(answer.content);
        if (statusKind(answer.status) != StatusKind::answer && kind != AnswerKind::refusal) {
            // "No tile", or an error page: whatever its body is, even a picture, it is not the tile.
            QFile::remove(side);
            return TileOutcome::missing;
        }
        switch (kind) {
            case AnswerKind::jpeg:
                if (retries > 0 && takejpeg(host, answer.content)) {
                    if (!land(side, file)) return TileOutcome::unwritable;
                    forgetFilled(state.tilesdir, {tile});  // whole now, no longer filled
                    return TileOutcome::usable;
                }
                QFile::remove(side);
                if (retries <= 0) return TileOutcome::missing;
                --retries;
                continue;
            case AnswerKind::png:
                if (state.provider) return takepicture(state, host, tile, file, side, answer.content);
                QFile::remove(side);
                return TileOutcome::missing;
            case AnswerKind::tooShort:
            case AnswerKind::notFound:
                QFile::remove(side);
                return TileOutcome::missing;
            case AnswerKind::gif:
                QFile::remove(side);
                showsourcepicture(state, host, QStringLiteral("noimage.jpg"));
                return TileOutcome::missing;
            case AnswerKind::refusal:
                // A new attempt follows, with a new server number; what was requested ahead
                // would be refused as well, and the run goes slower from now on.
                downloader.abandonAll();
                downloader.refused();
                if (verification(state, host, answer.address, side) == CheckAnswer::unanswered) {
                    return TileOutcome::unanswered;
                }
                continue;
            case AnswerKind::other:
                if (state.provider) return takepicture(state, host, tile, file, side, answer.content);
                // It stays only when it loads as a picture (a format the judging does not know,
                // such as WebP): an error page of a server, a router or a captive portal would
                // otherwise be taken for the tile by every later run and by the build.
                if (QImage::fromData(answer.content).isNull()) {
                    QFile::remove(side);
                    return TileOutcome::missing;
                }
                return land(side, file) ? TileOutcome::missing : TileOutcome::unwritable;
        }
    }
}

void showsourcepicture(const JobState& state, Host& host, const QString& name) {
    const QImage picture(Paths(state.basedir).sourceFile(name));
    if (!picture.isNull()) host.showPreview(picture);
}

}  // namespace ts

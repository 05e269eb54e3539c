#include "core/tiles/parent_fill.h"

#include <QFile>

#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"
#include "core/tiles/retry_policy.h"
#include "core/tiles/tile_request.h"

namespace ts {

namespace {

constexpr int tileSize = 256;

}  // namespace

QImage enlargequarter(const QImage& parent, Quarter quarter) {
    const bool right = quarter == Quarter::topRight || quarter == Quarter::bottomRight;
    const bool bottom = quarter == Quarter::bottomLeft || quarter == Quarter::bottomRight;
    const int half = tileSize / 2;
    return parent.convertToFormat(QImage::Format_RGB32)
        .copy(right ? half : 0, bottom ? half : 0, half, half)
        .scaled(tileSize, tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TileOutcome fillfromparent(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                           const TileCache& cache, const Tile& tile, QString* cause) {
    const QString file = cache.file(tile);
    // The parent lands under a side name, so a process ended in between never leaves the whole
    // parent as the tile; only the saved quarter takes the tile's name. A file the tile's own
    // answer left (of no known kind) would stop the tries, which look for a file under the name.
    const QString side = cache.side(tile, TileCache::Side::parent);
    QFile::remove(file);
    const auto take = [&](const Answer& answer, AnswerKind kind, bool mayLoad) -> std::optional<TileOutcome> {
        QFile::remove(side);
        // An error status's picture (a "no imagery" placeholder) is no parent; a provider may answer
        // in PNG (or WebP), its transparent pixels white.
        const bool providerPicture =
            source.picturesAreTiles() && (kind == AnswerKind::png || kind == AnswerKind::other);
        if ((kind != AnswerKind::jpeg && !providerPicture) || !mayLoad ||
            statusKind(answer.status) != StatusKind::answer) {
            // Whatever else arrived is the parent's answer, never the tile.
            return TileOutcome::missing;
        }
        const QImage picture =
            providerPicture || endsWithEndMarker(answer.content) ? pictureOnWhite(answer.content) : QImage();
        if (picture.isNull()) return std::nullopt;
        const QImage filled = enlargequarter(picture, tile.quarter());
        host.showPreview(filled);
        // Listed first, so that it can be found and fetched again: a listed tile that was never
        // saved is only fetched.
        QString problem;
        if (!cache.recordFilled(tile, &problem)) {
            if (cause) *cause = problem;
            return TileOutcome::unwritable;
        }
        const auto failed = savejpeg(filled, file, 100, cache.sideDir());
        if (!failed) return TileOutcome::usable;
        if (!failed->cause.isEmpty()) {
            if (cause) *cause = failed->cause;
            return TileOutcome::unwritable;
        }
        return TileOutcome::missing;
    };
    return askservice(source, control, host, downloader, tile.parent(), side, take);
}

}  // namespace ts

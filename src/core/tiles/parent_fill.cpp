#include "core/tiles/parent_fill.h"

#include <QFile>
#include <variant>

#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"
#include "core/tiles/retry_policy.h"
#include "core/tiles/tile_request.h"

namespace ts {

namespace {

constexpr int tileSize = tilePixels;

// The parent's answer as a picture of 256 x 256 pixels, or what the step makes of it.
std::variant<QImage, Taken> parentPicture(const TileSource& source, const Answer& answer, AnswerKind kind) {
    switch (statusKind(answer.status)) {
        case StatusKind::answer:
            break;
        case StatusKind::noTile:
            return Taken{TileOutcome::missing};
        case StatusKind::transient:
        case StatusKind::error:
            // An error status's picture (a "no imagery" placeholder) is no parent.
            return Taken{TileOutcome::refused, statusText(answer.status)};
    }
    if (kind == AnswerKind::jpeg) {
        const PictureCheck check = jpegTile(answer.content);
        if (check.kind != PictureCheck::Kind::tile) return notATile(check);
        return QImage::fromData(answer.content).convertToFormat(QImage::Format_RGB32);
    }
    // A provider may answer in PNG (or WebP), its transparent pixels white.
    if (source.picturesAreTiles() && (kind == AnswerKind::png || kind == AnswerKind::other)) {
        const PictureTile picture = pictureTile(answer.content);
        if (picture.check.kind != PictureCheck::Kind::tile) return notATile(picture.check);
        return picture.picture;
    }
    // Whatever else arrived is the parent's answer, never the tile; only a page is a refusal.
    if (kind == AnswerKind::other && pictureTile(answer.content).check.kind == PictureCheck::Kind::none) {
        return notATile({PictureCheck::Kind::none, {}});
    }
    return Taken{TileOutcome::missing};
}

}  // namespace

QImage enlargequarter(const QImage& parent, Quarter quarter) {
    const bool right = quarter == Quarter::topRight || quarter == Quarter::bottomRight;
    const bool bottom = quarter == Quarter::bottomLeft || quarter == Quarter::bottomRight;
    const int half = tileSize / 2;
    return parent.convertToFormat(QImage::Format_RGB32)
        .copy(right ? half : 0, bottom ? half : 0, half, half)
        .scaled(tileSize, tileSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

TileOutcome fillfromparent(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                           const TileCache& cache, const Tile& tile) {
    const QString file = cache.file(tile);
    // The parent lands under a side name, so a process ended in between never leaves the whole
    // parent as the tile; only the saved quarter takes the tile's name. A file the tile's own
    // answer left (of no known kind) would stop the tries, which look for a file under the name.
    const QString side = cache.side(tile, TileCache::Side::parent);
    QFile::remove(file);
    // Nothing is asked of a provider below its lowest zoom: the tile stays missing.
    if (!source.builtin && tile.zoom - 1 < source.row.minZoom) return TileOutcome::missing;
    const auto take = [&](const Answer& answer, AnswerKind kind) -> Taken {
        QFile::remove(side);
        const auto picture = parentPicture(source, answer, kind);
        if (const auto* taken = std::get_if<Taken>(&picture)) return *taken;
        const QImage filled = enlargequarter(std::get<QImage>(picture), tile.quarter());
        host.showPreview(filled);
        // Listed first, so that it can be found and fetched again: a listed tile that was never
        // saved is only fetched.
        QString problem;
        if (!cache.recordFilled(tile, &problem)) return {TileOutcome::unwritable, problem};
        const auto failed = savejpeg(filled, file, 100, cache.sideDir());
        if (!failed) return {TileOutcome::usable};
        if (!failed->cause.isEmpty()) return {TileOutcome::unwritable, failed->cause};
        return {TileOutcome::missing};
    };
    return askservice(source, control, host, transfers, tile.parent(), side, take);
}

}  // namespace ts

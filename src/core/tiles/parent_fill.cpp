#include "core/tiles/parent_fill.h"

#include <QFile>

#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/filled_tiles.h"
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

TileOutcome fillfromparent(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile) {
    const QString file = tilefilename(state.tilesdir, tile);
    const Tile parent = tile.parent();
    int retries = 3;
    for (;;) {
        const Answer answer = requestanswer(state, host, downloader, parent, file);
        if (!answer.arrived) return TileOutcome::missing;
        const AnswerKind kind = judgeanswer(answer.content);
        if (kind == AnswerKind::refusal) {
            if (verification(state, host, answer.address, file) == CheckAnswer::unanswered) {
                return TileOutcome::unanswered;
            }
            continue;
        }
        if (kind == AnswerKind::jpeg && retries > 0) {
            const QImage picture = QImage::fromData(answer.content);
            if (picture.isNull()) {
                --retries;
                QFile::remove(file);
                continue;
            }
            const QImage filled = enlargequarter(picture, tile.quarter());
            host.showPreview(filled);
            // The save replaces the parent's answer under the tile's name.
            if (!savejpeg(filled, file, 100)) {
                recordFilled(state.tilesdir, tile);  // so that it can be found and fetched again
                return TileOutcome::usable;
            }
        }
        // Whatever else arrived is the parent's answer, never the tile: it does not stay under the
        // tile's name, even when it loads as a picture.
        QFile::remove(file);
        return TileOutcome::missing;
    }
}

}  // namespace ts

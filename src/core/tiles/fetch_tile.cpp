#include "core/tiles/fetch_tile.h"

#include <QFile>
#include <QImage>
#include <filesystem>
#include <system_error>

#include "core/app/paths.h"
#include "core/platform/native_path.h"
#include "core/platform/save_jpeg.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/jpeg_check.h"
#include "core/tiles/picture_answer.h"
#include "core/tiles/retry_policy.h"

namespace ts {

namespace {

// Whether a downloaded JPEG loads, shown in the preview where there is one; without a preview it
// is only checked, which costs a fraction of a decoding.
bool takeJpeg(Host& host, const QByteArray& content) {
    if (!host.previewShown()) return jpegLoads(content);
    if (!endsWithEndMarker(content)) return false;  // a cut answer would load, padded with grey
    const QImage tile = QImage::fromData(content);
    if (tile.isNull()) return false;
    host.showPreview(tile);
    return true;
}

// A provider's PNG (or WebP) answer, which lies under the side name: kept as a JPEG tile under
// the tile's name, its transparent pixels white.
TileOutcome takePicture(Host& host, const TileCache& cache, const Tile& tile, const QString& side,
                        const QByteArray& content) {
    const QImage picture = pictureOnWhite(content);
    QFile::remove(side);
    if (picture.isNull()) return TileOutcome::missing;
    if (savejpeg(picture, cache.file(tile), 100, cache.sideDir())) return TileOutcome::unwritable;
    if (host.previewShown()) host.showPreview(picture);
    cache.forgetFilled({tile});
    return TileOutcome::usable;
}

// The judged answer takes the tile's name.
bool land(const QString& side, const QString& file) {
    std::error_code error;
    std::filesystem::rename(nativePath(side), nativePath(file), error);
    if (error) QFile::remove(side);
    return !error;
}

}  // namespace

TileOutcome fetchtile(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                      const TileCache& cache, const Tile& tile, const QString& basedir) {
    host.yield();
    if (cache.has(tile)) return TileOutcome::usable;
    return fetchuncached(source, control, host, downloader, cache, tile, basedir);
}

TileOutcome fetchuncached(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                          const TileCache& cache, const Tile& tile, const QString& basedir) {
    const QString file = cache.file(tile);
    const QString side = cache.side(tile, TileCache::Side::answer);
    const auto take = [&](const Answer& answer, AnswerKind kind, bool mayLoad) -> std::optional<TileOutcome> {
        if (statusKind(answer.status) != StatusKind::answer) {
            // "No tile", or an error page: whatever its body is, even a picture, it is not the tile.
            QFile::remove(side);
            return TileOutcome::missing;
        }
        switch (kind) {
            case AnswerKind::jpeg:
                if (mayLoad && takeJpeg(host, answer.content)) {
                    if (!land(side, file)) return TileOutcome::unwritable;
                    cache.forgetFilled({tile});  // whole now, no longer filled
                    return TileOutcome::usable;
                }
                QFile::remove(side);
                if (!mayLoad) return TileOutcome::missing;
                return std::nullopt;
            case AnswerKind::png:
                if (source.picturesAreTiles()) return takePicture(host, cache, tile, side, answer.content);
                QFile::remove(side);
                return TileOutcome::missing;
            case AnswerKind::tooShort:
            case AnswerKind::notFound:
            case AnswerKind::refusal:  // the request loop answers refusals itself
                QFile::remove(side);
                return TileOutcome::missing;
            case AnswerKind::gif:
                QFile::remove(side);
                showsourcepicture(basedir, host, QStringLiteral("noimage.jpg"));
                return TileOutcome::missing;
            case AnswerKind::other:
                if (source.picturesAreTiles()) return takePicture(host, cache, tile, side, answer.content);
                // It stays only when it loads as a picture (a format the judging does not know,
                // such as WebP): an error page of a server, a router or a captive portal would
                // otherwise be taken for the tile by every later run and by the build.
                if (QImage::fromData(answer.content).isNull()) {
                    QFile::remove(side);
                    return TileOutcome::missing;
                }
                return land(side, file) ? TileOutcome::missing : TileOutcome::unwritable;
        }
        return TileOutcome::missing;
    };
    return askservice(source, control, host, downloader, tile, side, take);
}

void showsourcepicture(const QString& basedir, Host& host, const QString& name) {
    const QImage picture(Paths(basedir).sourceFile(name));
    if (!picture.isNull()) host.showPreview(picture);
}

}  // namespace ts

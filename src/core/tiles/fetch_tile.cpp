#include "core/tiles/fetch_tile.h"

#include <QDir>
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

// A downloaded JPEG checked as a tile, and shown in the preview where there is one.
PictureCheck takeJpeg(Host& host, const QByteArray& content) {
    const PictureCheck check = jpegTile(content);
    if (check.kind == PictureCheck::Kind::tile && host.previewShown()) host.showPreview(QImage::fromData(content));
    return check;
}

// The tile whole in place leaves the record of filled tiles. When the record cannot be rewritten,
// the tile goes again (a listed tile that is not there is only fetched, by the next run) and the
// cache is unwritable, with the system's reason: a record that listed a whole tile would never
// be mended.
std::optional<Taken> forgotten(const TileCache& cache, const Tile& tile) {
    QString problem;
    if (cache.forgetFilled({tile}, &problem)) return std::nullopt;
    QFile::remove(cache.file(tile));
    return Taken{TileOutcome::unwritable, problem};
}

// A provider's PNG (or WebP) answer, which lies under the side name: kept as a JPEG tile under
// the tile's name, its transparent pixels white.
Taken takePicture(Host& host, const TileCache& cache, const Tile& tile, const QString& side,
                  const QByteArray& content) {
    const PictureTile picture = pictureTile(content);
    QFile::remove(side);
    if (picture.check.kind != PictureCheck::Kind::tile) return notATile(picture.check);
    if (const auto failed = savejpeg(picture.picture, cache.file(tile), 100, cache.sideDir())) {
        return {TileOutcome::unwritable, failed->cause};
    }
    if (host.previewShown()) host.showPreview(picture.picture);
    if (const auto failed = forgotten(cache, tile)) return *failed;
    return {TileOutcome::usable};
}

// The judged answer takes the tile's name; the system's reason when it cannot.
QString land(const QString& side, const QString& file) {
    std::error_code error;
    std::filesystem::rename(nativePath(side), nativePath(file), error);
    if (!error) return {};
    QFile::remove(side);
    return QStringLiteral("%1 could not be written: %2")
        .arg(QDir::toNativeSeparators(file), QString::fromStdString(error.message()));
}

}  // namespace

Taken notATile(const PictureCheck& check) {
    switch (check.kind) {
        case PictureCheck::Kind::tile:
            break;
        case PictureCheck::Kind::wrongSize:
            return {TileOutcome::refused, QStringLiteral("the service answers pictures of %1 x %2 pixels; only tiles "
                                                         "of 256 x 256 are supported")
                                              .arg(check.size.width())
                                              .arg(check.size.height())};
        case PictureCheck::Kind::none:
            return {TileOutcome::refused, QStringLiteral("the service answers a page that is no picture")};
        case PictureCheck::Kind::broken:
            return {TileOutcome::failed, QStringLiteral("the answer is no whole picture (cut off, or it does not "
                                                        "decode)")};
    }
    return {TileOutcome::usable};
}

TileOutcome fetchtile(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                      const TileCache& cache, const Tile& tile, const QString& basedir) {
    host.yield();
    if (cache.has(tile)) return TileOutcome::usable;
    return fetchuncached(source, control, host, transfers, cache, tile, basedir);
}

TileOutcome fetchuncached(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                          const TileCache& cache, const Tile& tile, const QString& basedir) {
    const QString file = cache.file(tile);
    const QString side = cache.side(tile, TileCache::Side::answer);
    const auto take = [&](const Answer& answer, AnswerKind kind) -> Taken {
        switch (statusKind(answer.status)) {
            case StatusKind::answer:
                break;
            case StatusKind::noTile:
                // "No tile": whatever its body is, even a picture, it is not the tile.
                QFile::remove(side);
                return {TileOutcome::missing};
            case StatusKind::transient:  // the request loop asks again; a check page is answered there
            case StatusKind::error:
                // An error page, even a picture: the service refuses the request (a wrong key, a
                // redirect that a request with its own headers does not follow).
                QFile::remove(side);
                return {TileOutcome::refused, statusText(answer.status)};
        }
        switch (kind) {
            case AnswerKind::jpeg: {
                const PictureCheck check = takeJpeg(host, answer.content);
                if (check.kind != PictureCheck::Kind::tile) {
                    QFile::remove(side);
                    return notATile(check);
                }
                if (const QString failed = land(side, file); !failed.isEmpty()) {
                    return {TileOutcome::unwritable, failed};
                }
                if (const auto failed = forgotten(cache, tile)) return *failed;  // whole now, no longer filled
                return {TileOutcome::usable};
            }
            case AnswerKind::png:
                if (source.picturesAreTiles()) return takePicture(host, cache, tile, side, answer.content);
                QFile::remove(side);
                return {TileOutcome::missing};
            case AnswerKind::tooShort:
            case AnswerKind::notFound:
            case AnswerKind::refusal:  // the request loop answers refusals itself
                QFile::remove(side);
                return {TileOutcome::missing};
            case AnswerKind::gif:
                QFile::remove(side);
                showsourcepicture(basedir, host, QStringLiteral("noimage.jpg"));
                return {TileOutcome::missing};
            case AnswerKind::other: {
                if (source.picturesAreTiles()) return takePicture(host, cache, tile, side, answer.content);
                // It stays only when it loads as a picture (a format the judging does not know,
                // such as WebP): an error page of a server, a router or a captive portal would
                // otherwise be taken for the tile by every later run and by the build.
                const PictureCheck check = pictureTile(answer.content).check;
                if (check.kind != PictureCheck::Kind::tile) {
                    QFile::remove(side);
                    return notATile(check);
                }
                if (const QString failed = land(side, file); !failed.isEmpty()) {
                    return {TileOutcome::unwritable, failed};
                }
                return {TileOutcome::missing};
            }
        }
        return {TileOutcome::missing};
    };
    return askservice(source, control, host, transfers, tile, side, take);
}

void showsourcepicture(const QString& basedir, Host& host, const QString& name) {
    const QImage picture(Paths(basedir).sourceFile(name));
    if (!picture.isNull()) host.showPreview(picture);
}

}  // namespace ts

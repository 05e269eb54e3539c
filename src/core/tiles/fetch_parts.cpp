/*
 * Pieces of one tile fetch that work on the shared job state. KeptTile copies the tile's position,
 * bounds, steps left and file name, and every call here that yields to the host puts them back
 * afterwards. attemptAddress turns that position into a request address, downloadTries, readAnswer
 * and loadPicture get and judge the answer, and verification waits on a human check.
 */
#include "core/tiles/fetch_parts.h"

#include <QFile>

#include "core/app/paths.h"
#include "core/geo/tile_math.h"
#include "core/platform/file_exists.h"
#include "core/tiles/services.h"
#include "core/tiles/tile_address.h"

namespace ts {

KeptTile::KeptTile(const JobState& s)
    : zoom_(s.zoom),
      tilex_(s.tilex),
      tiley_(s.tiley),
      tilesleft_(s.tilesleft),
      xmin_(s.xmin),
      xmax_(s.xmax),
      ymin_(s.ymin),
      ymax_(s.ymax),
      tilefile_(s.tilefile) {}

void KeptTile::restore(JobState& s) const {
    s.zoom = zoom_;
    s.tilex = tilex_;
    s.tiley = tiley_;
    s.tilesleft = tilesleft_;
    s.xmin = xmin_;
    s.xmax = xmax_;
    s.ymin = ymin_;
    s.ymax = ymax_;
    s.tilefile = tilefile_;
}

void yieldKeeping(JobState& state, Host& host, const KeptTile& kept) {
    host.yield();
    kept.restore(state);
}

QString attemptAddress(JobState& state) {
    // quadkey and latlonfromtile are called for what they set in the state before the server and
    // address are drawn.
    quadkey(state, state.tilex, state.tiley, state.zoom);
    latlonfromtile(state, state.tilex, state.tiley, state.zoom);
    const int n = drawserver(state);
    return tileaddress(state, n);
}

bool downloadTries(JobState& state, Host& host, UrlDownload& downloader, const QString& address, const KeptTile& kept) {
    // Up to six downloads, with a pause of 10 after each one that left no file; false after the
    // sixth.
    for (int attempt = 0; attempt < 6; ++attempt) {
        downloader.download(address, state.tilefile);
        kept.restore(state);  // the transfer yields to the window while it runs
        if (fileexists(state.tilefile)) return true;
        host.pause(10);
    }
    return false;
}

QByteArray readAnswer(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QImage loadPicture(const QByteArray& content) { return QImage::fromData(content); }

void dropUnlessPicture(const QString& path, const QByteArray& content) {
    // Content that does not decode as a picture is deleted from disk.
    if (loadPicture(content).isNull()) QFile::remove(path);
}

TileStep verification(JobState& state, Host& host, const QString& address, const KeptTile& kept) {
    QFile::remove(state.tilefile);
    // The loop below yields until something outside this function clears the flag.
    state.captchawait = true;
    host.beep(800, 500);
    const bool google = serviceOf(state.service) == Service::google;
    if (google) host.navigateVerification(address);
    // A verification that cannot be shown clears the flag and ends the step as unanswered.
    if (!host.showVerification(address)) {
        state.captchawait = false;
        return TileStep::unanswered;
    }
    while (state.captchawait) yieldKeeping(state, host, kept);
    host.hideVerification();
    if (google) host.navigateVerification(address);
    return TileStep::goOn;
}

void showSourcePicture(const JobState& state, Host& host, const QString& name) {
    const QImage picture(Paths(state.basedir).sourceFile(name));
    if (!picture.isNull()) host.showPreview(picture);
}

}  // namespace ts

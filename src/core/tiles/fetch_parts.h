#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/platform/url_download.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/fetch_tile.h"

namespace ts {

// The pieces that the tile fetch and the parent-tile fallback share.

// The values a tile step works on. The window's handlers may recount the tiles while the step
// yields (the corner and border fields and the mode boxes stay enabled during a run), which
// rewrites zoom, tilesleft and the area; they are put back after every yield and every transfer
// so the run goes on with its own tile, area and progress. running and resumeat are left alone:
// the cancel click sets them on purpose.
class KeptTile {
public:
    explicit KeptTile(const JobState& state);
    void restore(JobState& state) const;

private:
    std::int16_t zoom_;
    std::int32_t tilex_, tiley_, tilesleft_, xmin_, xmax_, ymin_, ymax_;
    QString tilefile_;
};

// Lets the window handle its events, then puts the tile's values back.
void yieldKeeping(JobState& state, Host& host, const KeptTile& kept);

// One attempt's address: the tile's quadtree key and north-west corner, a new server number.
QString attemptAddress(JobState& state);

// Up to six downloads of the address into the file, 10 ms apart, until the file exists.
// Returns whether it does.
bool downloadTries(JobState& state, Host& host, UrlDownload& downloader, const QString& address, const KeptTile& kept);

// The whole downloaded file; empty when it cannot be read.
QByteArray readAnswer(const QString& path);

// The answer as a picture; a null image when it does not load as one.
QImage loadPicture(const QByteArray& content);

// An answer of no known kind stays in the cache only when it loads as a picture (a format the
// judging does not know, such as WebP): an error page of a server, a router or a captive portal
// would otherwise be taken for the tile by every later run and by the build.
void dropUnlessPicture(const QString& path, const QByteArray& content);

// The service answered with a refusal page: the file goes, the verification window is shown
// (loaded with the address for Google), and the step waits until the user continues.
TileStep verification(JobState& state, Host& host, const QString& address, const KeptTile& kept);

// Shows a picture of the program's source directory in the preview, when it can be loaded.
void showSourcePicture(const JobState& state, Host& host, const QString& name);

}  // namespace ts

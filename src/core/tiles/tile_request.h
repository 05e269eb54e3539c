#pragma once

#include <QByteArray>
#include <QString>

#include "core/app/host.h"
#include "core/app/job_state.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"

namespace ts {

// What one attempt to have a tile from its service brought.
struct Answer {
    QString address;           // the attempt's address, which a verification shows too
    bool arrived = false;      // a file lies under the name after the tries
    QByteArray content;        // that file, whole; empty when it cannot be read
    bool unwritable = false;   // the file could not be written: the tile cache is unusable
    bool certificate = false;  // the server's certificate could not be verified: the run must end
    bool noTile = false;       // the provider said "no tile" by its no-tile header
};

// One attempt: the tile's address with a new server number, downloaded into `file` up to six
// times, 10 ms apart, until a file lies there. A file that cannot be written ends the tries.
Answer requestanswer(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile, const QString& file);

// The service answered with a refusal page: the file goes, the verification window is shown
// (loaded with the address for Google, before and after), and the user's answer comes back.
CheckAnswer verification(const JobState& state, Host& host, const QString& address, const QString& file);

}  // namespace ts

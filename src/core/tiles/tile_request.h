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
    long status = 0;           // its HTTP status; 0 where the download tells none
    bool unwritable = false;   // the file could not be written: the tile cache is unusable
    bool failed = false;       // the service kept failing (transfers, 429, 5xx): nothing arrived
    bool cancelled = false;    // the run was cancelled meanwhile: nothing arrived
    QString failure;           // why the last request failed, when one did
    bool certificate = false;  // the server's certificate could not be verified: the run must end
    bool noTile = false;       // the provider said "no tile" by its no-tile header
};

// One attempt: the tile's address with a new server number, downloaded into `file`. A transfer
// that fails, or an answer with a status that says the service fails for a while (429, 5xx; but a
// page that asks for a human check arrives), is asked for again after a wait (the service's
// Retry-After, or one that doubles: retryDelay), until the run's tries are used up. A file that
// cannot be written, or a cancel, ends the tries at once.
Answer requestanswer(JobState& state, Host& host, UrlDownload& downloader, const Tile& tile, const QString& file);

// The service answered with a refusal page: the file goes, the verification window is shown
// (loaded with the address for Google, before and after), and the user's answer comes back.
CheckAnswer verification(const JobState& state, Host& host, const QString& address, const QString& file);

}  // namespace ts

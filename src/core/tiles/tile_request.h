#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/read_ahead.h"

namespace ts {

// What one attempt to have a tile from its service brought.
struct Answer {
    QString address;  // the attempt's address, which a verification shows too
    // complete: a file lies under the name after the tries; failed: the service kept failing
    // (transfers, 429, 5xx); anything else ended the tries at once, and nothing arrived.
    TransferEnd end = TransferEnd::failed;
    QByteArray content;   // that file, whole; empty when it cannot be read
    long status = 0;      // its HTTP status; 0 where the download tells none
    QString failure;      // why the last request failed, when one did (a key in it masked)
    bool noTile = false;  // the provider said "no tile" by its no-tile header
};

// One attempt: the tile's address with a new server number, downloaded into `file` (a side file,
// written straight: Landing::direct). A transfer that fails, or an answer with a status that says
// the service fails for a while (429, 5xx; but a page that asks for a human check arrives), is
// asked for again after a wait (the service's Retry-After, or one that doubles: retryDelay), until
// the tile's tries are used up; `failures` counts the tile's failed tries, here and wherever its
// answers fail to load. A file that cannot be written, an insecure connection, or a cancel, ends
// the tries at once.
Answer requestanswer(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                     const Tile& tile, const QString& file, int& failures);

// The service answered with a refusal page: the file goes, the verification window is shown
// (loaded with the address before and after where the source reloads its check page), and the
// user's answer comes back.
CheckAnswer verification(const TileSource& source, Host& host, const QString& address, const QString& file);

// How one tile step ended.
enum class TileOutcome {
    usable,      // a usable tile file is in place
    missing,     // the service has no such tile; the run goes on (a main-area tile is filled from its parent)
    refused,     // the service refused the request (401, 400, any other client error, a redirect that is not
                 // followed, an answer that is no tile picture): missing, filled as such; a row of them stops the run
    unanswered,  // the service asked for a human check that nobody can answer: the run must end
    unwritable,  // the tile cache cannot be written: the run must end
    failed,      // the service kept failing (transfers, 429, 5xx, pictures that do not load): missing, and never
                 // filled from the parent
    cancelled,   // the run was cancelled during the step: the tile is left to the resume point
    insecure,    // an HTTPS server's certificate could not be verified, or https was redirected to http: the run
                 // must end
};

// What an answer that arrived becomes, judged by its kind: the step's outcome, with the failure
// text for `refused`. `failed` says that the answer is no whole picture (cut off, or it does not
// decode): a failed try, which is asked for again after the back-off like a failed transfer.
struct Taken {
    TileOutcome outcome;
    QString failure = {};
};
using TakeAnswer = std::function<Taken(const Answer& answer, AnswerKind kind)>;

// The one ask-the-service loop of the tile fetch and the parent fill: requests the tile into
// `file` (requestanswer, with its tries and waits); a transfer's end that is no answer ends it
// (unwritable, insecure, cancelled, failed), as does the provider's no-tile header (missing); a
// refusal page drops what was requested ahead, slows the run and opens the verification window
// before the tile is asked for again; anything else goes to `take`, and an answer that is no whole
// picture is asked for again after the back-off, within the tile's tries.
TileOutcome askservice(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                       const Tile& tile, const QString& file, const TakeAnswer& take);

}  // namespace ts

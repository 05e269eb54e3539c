#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/app/host.h"
#include "core/app/run_control.h"
#include "core/app/tile_source.h"
#include "core/geo/tile.h"
#include "core/platform/url_download.h"
#include "core/tiles/answer_kind.h"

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

// One attempt: the tile's address with a new server number, downloaded into `file` (a side file,
// written straight: Landing::direct). A transfer
// that fails, or an answer with a status that says the service fails for a while (429, 5xx; but a
// page that asks for a human check arrives), is asked for again after a wait (the service's
// Retry-After, or one that doubles: retryDelay), until the run's tries are used up. A file that
// cannot be written, or a cancel, ends the tries at once.
Answer requestanswer(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                     const Tile& tile, const QString& file);

// The service answered with a refusal page: the file goes, the verification window is shown
// (loaded with the address before and after where the source reloads its check page), and the
// user's answer comes back.
CheckAnswer verification(const TileSource& source, Host& host, const QString& address, const QString& file);

// How one tile step ended.
enum class TileOutcome {
    usable,       // a usable tile file is in place
    missing,      // the tile could not be had; the run goes on
    unanswered,   // the service asked for a human check that nobody can answer: the run must end
    unwritable,   // the tile cache cannot be written: the run must end
    failed,       // the service kept failing (transfers, 429, 5xx): missing, and never filled from the parent
    cancelled,    // the run was cancelled during the step: the tile is left to the resume point
    certificate,  // an HTTPS server's certificate could not be verified: the run must end
};

// What an answer that arrived becomes, judged by its kind: the step's outcome, or nothing for a
// picture that did not load, which is asked for again. `mayLoad` is false once the tries for such
// pictures are used up: the answer is then not loaded, and the outcome is given.
using TakeAnswer = std::function<std::optional<TileOutcome>(const Answer& answer, AnswerKind kind, bool mayLoad)>;

// The one ask-the-service loop of the tile fetch and the parent fill: requests the tile into
// `file` (requestanswer, with its tries and waits); a transfer's end that is no answer ends it
// (unwritable, certificate, cancelled, failed, missing), as does the provider's no-tile header
// (missing); a refusal page drops what was requested ahead, slows the run and opens the
// verification window before the tile is asked for again; anything else goes to `take`, and a
// picture that did not load is asked for again, three times at most.
TileOutcome askservice(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                       const Tile& tile, const QString& file, const TakeAnswer& take);

}  // namespace ts

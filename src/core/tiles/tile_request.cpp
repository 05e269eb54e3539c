#include "core/tiles/tile_request.h"

#include <QFile>
#include <optional>
#include <random>

#include "core/platform/file_exists.h"
#include "core/tiles/answer_kind.h"
#include "core/tiles/retry_policy.h"
#include "core/tiles/run_wait.h"
#include "core/tiles/tile_address.h"

namespace ts {

namespace {

QString waitText(const QString& failure, std::chrono::milliseconds wait, bool asked) {
    const auto seconds = (wait.count() + 999) / 1000;
    return QStringLiteral("%1: asking again in %2 s%3")
        .arg(failure)
        .arg(seconds)
        .arg(asked ? QStringLiteral(", as the service asked (Retry-After)") : QString());
}

// The wait after the tile's `failures`-th failed try, shown when it is long enough to notice; how
// the tries end instead when they are used up (failed) or the run was cancelled meanwhile.
std::optional<TransferEnd> waitToAskAgain(const TileSource& source, const RunControl& control, Host& host,
                                          const QString& failure, int failures, int retryAfter) {
    std::uniform_real_distribution<double> spread(0.0, 1.0);
    const auto wait = retryDelay(source.net, failures, retryAfter, spread(control.random));
    if (!wait) return TransferEnd::failed;
    const bool shown = *wait >= std::chrono::seconds(1);
    if (shown) host.status(waitText(failure, *wait, retryAfter >= 0));
    if (!waitUnlessCancelled(control.cancel, host, *wait)) return TransferEnd::cancelled;
    if (shown) host.status(QString());  // the wait is over
    return std::nullopt;
}

}  // namespace

Answer requestanswer(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                     const Tile& tile, const QString& file, int& failures) {
    Answer answer;
    // The address stays the same for all tries of one attempt.
    answer.address = runaddress(source, control.random, tile);
    for (;;) {
        // The file is a side file on the answer's way: written straight, so it takes the tile's
        // name with one rename.
        const DownloadResult result = transfers.download(answer.address, file, Landing::direct);
        // An answer requested ahead came from an address with a server number of its own.
        if (!result.address.isEmpty()) answer.address = result.address;
        switch (result.end) {
            case TransferEnd::cancelled:
            case TransferEnd::certificate:
            case TransferEnd::downgraded:
            case TransferEnd::unwritable:
                answer.end = result.end;
                answer.failure = shownaddress(source, result.failure);
                return answer;
            case TransferEnd::complete:
            case TransferEnd::failed:
                break;
        }
        // Whatever the transfer reports, a file under the name is what counts.
        if (result.complete() || fileexists(file)) {
            // The body as the download kept it, or else as the file holds it.
            QFile in(file);
            answer.content = result.complete() && result.body ? *result.body
                             : in.open(QIODevice::ReadOnly)   ? in.readAll()
                                                              : QByteArray();
            answer.status = result.status;
            answer.noTile = result.complete() && result.noTile;
            // A busy service's page that asks for a human check is answered as any other.
            if (statusKind(result.status) != StatusKind::transient ||
                judgeanswer(answer.content) == AnswerKind::refusal) {
                answer.end = TransferEnd::complete;
                return answer;
            }
            QFile::remove(file);
            answer.content.clear();
            answer.failure = statusText(result.status);
        } else {
            answer.failure = shownaddress(source, result.failure);
            if (!passingFailure(result.failure)) {
                answer.end = TransferEnd::failed;
                return answer;
            }
        }
        if (const auto ended = waitToAskAgain(source, control, host, answer.failure, ++failures, result.retryAfter)) {
            answer.end = *ended;
            return answer;
        }
    }
}

CheckAnswer verification(const TileSource& source, Host& host, const QString& address, const QString& file) {
    QFile::remove(file);
    host.beep(800, 500);
    if (source.reloadsCheckPage) host.navigateVerification(address);
    if (host.showVerification(shownaddress(source, address)) == CheckAnswer::unanswered) return CheckAnswer::unanswered;
    host.hideVerification();
    if (source.reloadsCheckPage) host.navigateVerification(address);
    return CheckAnswer::continued;
}

TileOutcome askservice(const TileSource& source, const RunControl& control, Host& host, ReadAhead& transfers,
                       const Tile& tile, const QString& file, const TakeAnswer& take) {
    int failures = 0;  // the tile's failed tries: transfers, busy answers and answers that do not load
    for (;;) {
        const Answer answer = requestanswer(source, control, host, transfers, tile, file, failures);
        switch (answer.end) {
            case TransferEnd::complete:
                break;
            case TransferEnd::unwritable:
                return TileOutcome::unwritable;
            case TransferEnd::certificate:
            case TransferEnd::downgraded:
                return TileOutcome::insecure;
            case TransferEnd::cancelled:
                return TileOutcome::cancelled;
            case TransferEnd::failed:
                return TileOutcome::failed;
        }
        if (answer.noTile) {
            // A placeholder, never the tile: the run fills it from its parent.
            QFile::remove(file);
            return TileOutcome::missing;
        }
        const AnswerKind kind = judgeanswer(answer.content);
        if (kind == AnswerKind::refusal) {
            // A new attempt follows, with a new server number; what was requested ahead would be
            // refused as well, and the run goes slower from now on.
            transfers.abandonAll();
            transfers.refused();
            if (verification(source, host, answer.address, file) == CheckAnswer::unanswered) {
                return TileOutcome::unanswered;
            }
            continue;
        }
        const Taken taken = take(answer, kind);
        if (!taken.failure.isEmpty()) transfers.noteFailure(taken.failure);
        if (taken.outcome != TileOutcome::failed) return taken.outcome;
        // No whole picture: a failed try like a broken transfer.
        if (const auto ended = waitToAskAgain(source, control, host, taken.failure, ++failures, -1)) {
            return *ended == TransferEnd::cancelled ? TileOutcome::cancelled : TileOutcome::failed;
        }
    }
}

}  // namespace ts

#include "core/tiles/tile_request.h"

#include <QFile>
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

}  // namespace

Answer requestanswer(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                     const Tile& tile, const QString& file) {
    Answer answer;
    // The address stays the same for all tries of one attempt.
    answer.address = runaddress(source, control.random, tile);
    for (int failures = 1;; ++failures) {
        // The file is a side file on the answer's way: written straight, so it takes the tile's
        // name with one rename.
        const DownloadResult result = downloader.download(answer.address, file, Landing::direct);
        // An answer requested ahead came from an address with a server number of its own.
        if (!result.address.isEmpty()) answer.address = result.address;
        if (result.cancelled) {
            answer.cancelled = true;
            return answer;
        }
        if (result.certificate) {
            answer.certificate = true;
            answer.failure = result.failure;
            return answer;
        }
        if (result.unwritable) {
            answer.unwritable = true;
            answer.failure = result.failure;
            return answer;
        }
        // Whatever the transfer reports, a file under the name is what counts.
        if (result.complete || fileexists(file)) {
            // The body as the download kept it, or else as the file holds it.
            QFile in(file);
            answer.content = result.complete && result.body ? *result.body
                             : in.open(QIODevice::ReadOnly) ? in.readAll()
                                                            : QByteArray();
            answer.status = result.status;
            answer.noTile = result.complete && result.noTile;
            // A busy service's page that asks for a human check is answered as any other.
            if (statusKind(result.status) != StatusKind::transient ||
                judgeanswer(answer.content) == AnswerKind::refusal) {
                answer.arrived = true;
                return answer;
            }
            QFile::remove(file);
            answer.content.clear();
            answer.failure = statusText(result.status);
        } else {
            answer.failure = result.failure;
            if (!passingFailure(answer.failure)) {
                answer.failed = true;
                return answer;
            }
        }
        std::uniform_real_distribution<double> spread(0.0, 1.0);
        const auto wait = retryDelay(source.net, failures, result.retryAfter, spread(control.random));
        if (!wait) {
            answer.failed = true;
            return answer;
        }
        const bool shown = *wait >= std::chrono::seconds(1);
        if (shown) host.status(waitText(answer.failure, *wait, result.retryAfter >= 0));
        if (!waitUnlessCancelled(control.cancel, host, *wait)) {
            answer.cancelled = true;
            return answer;
        }
        if (shown) host.status(QString());  // the wait is over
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

TileOutcome askservice(const TileSource& source, const RunControl& control, Host& host, UrlDownload& downloader,
                       const Tile& tile, const QString& file, const TakeAnswer& take) {
    int retries = 3;  // loads of a downloaded picture that may fail; a verification keeps the count
    for (;;) {
        const Answer answer = requestanswer(source, control, host, downloader, tile, file);
        if (answer.unwritable) return TileOutcome::unwritable;
        if (answer.certificate) return TileOutcome::certificate;
        if (answer.cancelled) return TileOutcome::cancelled;
        if (answer.failed) return TileOutcome::failed;
        if (!answer.arrived) return TileOutcome::missing;
        if (answer.noTile) {
            // A placeholder, never the tile: the run fills it from its parent.
            QFile::remove(file);
            return TileOutcome::missing;
        }
        const AnswerKind kind = judgeanswer(answer.content);
        if (kind == AnswerKind::refusal) {
            // A new attempt follows, with a new server number; what was requested ahead would be
            // refused as well, and the run goes slower from now on.
            downloader.abandonAll();
            downloader.refused();
            if (verification(source, host, answer.address, file) == CheckAnswer::unanswered) {
                return TileOutcome::unanswered;
            }
            continue;
        }
        if (const auto outcome = take(answer, kind, retries > 0)) return *outcome;
        --retries;
    }
}

}  // namespace ts

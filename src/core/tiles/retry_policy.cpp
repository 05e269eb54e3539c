/*
 * Sorts HTTP statuses into what they mean for a tile, words them for messages, tells host-lookup
 * failures from passing ones, and works out how long to wait before asking again.
 */
#include "core/tiles/retry_policy.h"

#include <algorithm>
#include <cmath>

namespace ts {

StatusKind statusKind(long status) {
    if (status == 0) return StatusKind::answer;  // a download that tells no status
    // This comes before the 2xx range, so 204 means no tile.
    if (status == 204 || status == 404 || status == 410) return StatusKind::noTile;
    if (status >= 200 && status < 300) return StatusKind::answer;
    // 3xx and the other 4xx statuses fall through to error.
    if (status == 429 || (status >= 500 && status < 600)) return StatusKind::transient;
    return StatusKind::error;
}

QString statusText(long status) {
    const char* reason = "";
    switch (status) {
        case 204:
            reason = " No Content";
            break;
        case 400:
            reason = " Bad Request";
            break;
        case 401:
            reason = " Unauthorized";
            break;
        case 403:
            reason = " Forbidden";
            break;
        case 404:
            reason = " Not Found";
            break;
        case 410:
            reason = " Gone";
            break;
        case 429:
            reason = " Too Many Requests";
            break;
        case 500:
            reason = " Internal Server Error";
            break;
        case 502:
            reason = " Bad Gateway";
            break;
        case 503:
            reason = " Service Unavailable";
            break;
        case 504:
            reason = " Gateway Timeout";
            break;
        default:
            break;
    }
    // Statuses without a listed reason show the number alone, e.g. "HTTP 302".
    return QStringLiteral("HTTP %1%2").arg(status).arg(QLatin1String(reason));
}

bool passingFailure(const QString& failure) {
    // libcurl's own words: "Could not resolve host: NAME" (or proxy), or without its error buffer
    // "Couldn't resolve host name".
    for (const char* unresolved : {"Could not resolve", "Couldn't resolve"}) {
        if (failure.startsWith(QLatin1String(unresolved))) return false;
    }
    return true;
}

std::optional<std::chrono::milliseconds> retryDelay(const NetLimits& limits, int failures, int retryAfter,
                                                    double jitter) {
    using std::chrono::milliseconds;
    // Failures count from 1: with 3 tries, the third failure gives up.
    if (failures >= limits.tries) return std::nullopt;
    if (retryAfter >= 0) {
        // A Retry-After of 0 means asking again at once.
        return std::min<milliseconds>(std::chrono::seconds(retryAfter), limits.longestRetryAfter);
    }
    // With a first retry of 1000 ms and 3 failures, the wait doubles to 4000 ms. A jitter of 0
    // gives 3000 ms and a jitter of 1 gives 5000 ms, both capped by the limit. The clamp treats 0
    // failures as 1 and stops growth after 30.
    const double doubled = std::ldexp(static_cast<double>(limits.firstRetry.count()), std::clamp(failures, 1, 30) - 1);
    const double spread = 0.75 + 0.5 * std::clamp(jitter, 0.0, 1.0);
    return std::min<milliseconds>(milliseconds(std::llround(doubled * spread)), limits.longestRetryAfter);
}

}  // namespace ts

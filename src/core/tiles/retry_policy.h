#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "core/app/net_limits.h"

namespace ts {

// What an answer's HTTP status says about the tile, before its body is looked at.
enum class StatusKind {
    answer,     // 2xx (but 204), or no status told: the body is judged as the tile's answer
    noTile,     // 204, 404, 410: the service has no such tile (the parent may fill it)
    transient,  // 429, 5xx: the service fails for a while; the tile is asked for again later
    error,      // any other status: an error page; its body is never the tile
};

StatusKind statusKind(long status);

// "HTTP 503 Service Unavailable", for the summary and the messages.
QString statusText(long status);

// Whether a transfer's failure (libcurl's text) can pass, so that asking again makes sense. A host
// or proxy name that does not resolve does not pass within a run: offline, every try fails alike.
bool passingFailure(const QString& failure);

// How long to wait before asking again for a tile whose service failed `failures` times in a row
// (1 after the first failure), or nothing when the tile is given up. A Retry-After of the service
// (`retryAfter` seconds, -1 when it sent none) is honoured up to the limit; otherwise the wait
// doubles from the first one, spread by `jitter` (0..1) over three quarters to one and a quarter
// of it, so that clients that failed together do not come back together.
std::optional<std::chrono::milliseconds> retryDelay(const NetLimits& limits, int failures, int retryAfter,
                                                    double jitter);

}  // namespace ts

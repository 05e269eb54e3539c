#pragma once

#include <QString>
#include <algorithm>

#include "core/app/net_limits.h"
#include "core/app/provider.h"

namespace ts {

// The transfers a download run may keep in flight: maps.ini's CONNECTIONS, or this many.
inline constexpr int defaultConnections = 4;

// Where a run's tiles come from and how they are asked for: one of the four services of the
// SERVICE line or a provider of providers/, both as a row of the same address engine, with the
// run's CA file, connections and network limits. The job state holds the one in use; a run copies
// it at its start, so a provider chosen or a limit changed while it yields reaches only the next
// run.
struct TileSource {
    Provider row;                   // the provider's entry with its key, or the service's built-in row
    bool builtin = true;            // a service of the SERVICE line rather than a provider file
    QString version;                // the SERVICE line's VERSION: a built-in row's {version}
    int servers = 1;                // an address draws its server number from 0..servers-1
    bool reloadsCheckPage = false;  // the verification window loads the address before and after it shows
    QString cafile;  // a file of CA certificates for HTTPS (CAFILE= in maps.ini, --cacert); empty: the system's
    int connections = defaultConnections;  // maps.ini CONNECTIONS, --connections
    NetLimits net;                         // deadlines, rate and back-off (maps.ini TIMEOUT, RATE)

    // The folder of the run's tile cache below TilesCache: the provider's id; empty for a service.
    QString cacheId() const { return builtin ? QString() : row.id; }
    // The transfers a run keeps in flight: its connections, capped by the provider's max_connections.
    int runConnections() const {
        return builtin || row.maxConnections <= 0 ? connections : std::min(connections, row.maxConnections);
    }
    // The requests a second of a run (0: no limit): its RATE, and the provider's requests_per_second
    // where that is slower. Every request of the run goes at this one pace.
    double runRate() const {
        const double own = builtin ? 0 : row.requestsPerSecond;
        if (own <= 0) return net.rate;
        return net.rate > 0 ? std::min(net.rate, own) : own;
    }
    // A provider's PNG (or WebP) answer is a tile; a service's tiles are JPEG only.
    bool picturesAreTiles() const { return !builtin; }
};

}  // namespace ts

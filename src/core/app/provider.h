#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ts {

// One imagery provider as its file in providers/ defines it (the entry form of the OpenStreetMap
// editors' imagery index), with its key from providers/keys.txt. A plain value: reading, checking
// and forming addresses live in core/tiles.
struct Provider {
    enum class Type { tms, wms, bing };

    QString id;  // also the folder of its tiles below TilesCache
    QString name;
    Type type = Type::tms;
    QString url;  // the address template
    int minZoom = 0;
    int maxZoom = 22;
    QString attributionText;
    QString attributionUrl;
    bool attributionRequired = false;
    QString licenseUrl;
    // An answer that carries one of these headers (with one of the values; any value for an empty
    // list) is "no tile".
    std::vector<std::pair<QString, QStringList>> noTileHeader;
    std::vector<std::pair<QString, QString>> headers;  // custom-http-headers, sent only to its hosts
    int maxConnections = 0;                            // 0: the run's own count
    double requestsPerSecond = 0;                      // 0: the run's own pace
    QString file;                                      // the file it was read from
    QString apikey;                                    // for {apikey}; never shown anywhere
};

}  // namespace ts

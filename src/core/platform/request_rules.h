#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace ts {

// What goes out with a run's requests besides the address: the CA certificates that HTTPS servers
// are verified against, and an imagery provider's own headers, which only its hosts receive.
struct RequestRules {
    QString caFile;     // empty: the file CURL_CA_BUNDLE names, else the system's store
    QStringList hosts;  // the provider's hosts (lower case); its headers go to these alone
    std::vector<std::pair<QString, QString>> headers;
    QString userAgent;  // in place of the session's; empty: the session's
    // An answer with one of these headers (with one of the values; any value for none) is "no tile".
    std::vector<std::pair<QString, QStringList>> noTileHeader;
};

}  // namespace ts

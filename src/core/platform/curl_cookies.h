#pragma once

#include <curl/curl.h>

#include <QHash>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "core/platform/web_session.h"

namespace ts {

// Keeps the cookie engine of one libcurl handle in step with the session, both ways: the
// session's cookies and User-Agent go into the handle before a transfer when they have changed
// since, and what the transfer changed in the handle's cookies goes into the session after it.
// Changes that others (the verification window) make to the session meanwhile are not lost.
// The handle's cookies are looked at only after a transfer whose answers set cookies: libcurl
// lists its cookies in time that grows with their square, and the lines are parsed only when
// they are not those of the last look.
class CurlCookies {
public:
    CurlCookies(CURL* curl, WebSession& session) : curl_(curl), session_(session) {}

    void before();
    // After `transfer` (an easy handle sharing the store) has ended, finished or abandoned.
    void after(CURL* transfer);

private:
    // The handle's cookies by slot; false when its lines are those of the last look.
    bool look(QHash<QString, Cookie>& cookies);

    CURL* curl_;
    WebSession& session_;
    QHash<QString, Cookie> held_;  // the handle's cookies as the last look found them
    std::size_t heldLines_ = 0;    // the number of the handle's lines at the last look, and
    std::uint64_t heldSum_ = 0;    // the sum of their hashes: unchanged lines are not parsed again
    std::uint64_t pushed_ = 0;     // the session's generation when it last went into the handle
    bool behind_ = true;           // the handle may miss changes of the session
};

}  // namespace ts

#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <vector>

#include "core/platform/web_session.h"

namespace ts {

// Keeps the cookie engine of one libcurl handle in step with the session, both ways: the
// session's cookies and User-Agent go into the handle before a transfer when they have changed
// since, and what the transfer changed in the handle's cookies goes into the session after it.
// Changes that others (the verification window) make to the session meanwhile are not lost.
class CurlCookies {
public:
    CurlCookies(CURL* curl, WebSession& session) : curl_(curl), session_(session) {}

    void before();
    void after();

private:
    std::vector<Cookie> held() const;

    CURL* curl_;
    WebSession& session_;
    std::vector<Cookie> held_;  // the handle's cookies as the last look found them
    std::uint64_t pushed_ = 0;  // the session's generation when it last went into the handle
    bool behind_ = true;        // the handle may miss changes of the session
};

}  // namespace ts

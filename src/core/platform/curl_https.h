#pragma once

#include <curl/curl.h>

#include <QString>

#include "core/platform/request_rules.h"

namespace ts {

// Sets what one request needs beyond the handle's lasting settings: certificates are verified
// (against the rules' CA file, or CURL_CA_BUNDLE's); a redirect from https never leads to http;
// the provider's headers go out only to its hosts, and such a request follows no redirect, so
// they cannot reach another host. Returns the header list, which lives until the transfer ends
// (curl_slist_free_all), or null.
curl_slist* prepareRequest(CURL* easy, const QString& address, const RequestRules& rules);

// Whether the transfer failed on the server's certificate.
bool certificateFailed(CURLcode result);

// The failure text of such a transfer: says "certificate" and names the host.
QString certificateFailure(const QString& address, const QString& why);

// Whether the transfer of an https address failed because a redirect led to another scheme
// (plain http), which prepareRequest refuses.
bool downgradeRefused(CURLcode result, const QString& address);

// The failure text of such a transfer: names the host and says what was refused.
QString downgradeFailure(const QString& address);

}  // namespace ts

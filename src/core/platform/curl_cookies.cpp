#include "core/platform/curl_cookies.h"

#include <algorithm>

namespace ts {

std::vector<Cookie> CurlCookies::held() const {
    std::vector<Cookie> cookies;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
    for (curl_slist* item = list; item; item = item->next) {
        if (auto cookie = readCookieLine(QString::fromUtf8(item->data))) cookies.push_back(*cookie);
    }
    curl_slist_free_all(list);
    return cookies;
}

void CurlCookies::before() {
    if (!behind_ && session_.generation() == pushed_) return;
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, session_.userAgent().toUtf8().constData());
    curl_easy_setopt(curl_, CURLOPT_COOKIELIST, "ALL");
    for (const Cookie& cookie : session_.cookies()) {
        curl_easy_setopt(curl_, CURLOPT_COOKIELIST, cookieLine(cookie).toUtf8().constData());
    }
    held_ = held();
    pushed_ = session_.generation();
    behind_ = false;
}

void CurlCookies::after() {
    const std::vector<Cookie> now = held();
    // A change of the session while the transfer ran came from elsewhere.
    const bool othersChanged = session_.generation() != pushed_;
    std::vector<Cookie> changed;
    for (const Cookie& cookie : now) {
        if (std::find(held_.begin(), held_.end(), cookie) == held_.end()) changed.push_back(cookie);
    }
    session_.set(changed);
    for (const Cookie& gone : held_) {
        const bool kept = std::any_of(now.begin(), now.end(), [&](const Cookie& c) { return c.sameSlot(gone); });
        if (!kept) session_.remove(gone);
    }
    held_ = now;
    pushed_ = session_.generation();
    behind_ = othersChanged;
}

}  // namespace ts

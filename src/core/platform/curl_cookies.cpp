#include "core/platform/curl_cookies.h"

#include <QByteArrayView>
#include <vector>

namespace ts {

namespace {

QString slotOf(const Cookie& cookie) {
    return cookie.domain.toLower() + QLatin1Char('\t') + cookie.path + QLatin1Char('\t') + cookie.name;
}

// Whether an answer of the transfer (a redirect's included) had a Set-Cookie header; true when
// libcurl cannot tell.
bool setCookies(CURL* transfer) {
#if LIBCURL_VERSION_NUM >= 0x075400
    long redirects = 0;
    curl_easy_getinfo(transfer, CURLINFO_REDIRECT_COUNT, &redirects);
    for (long request = 0; request <= redirects; ++request) {
        curl_header* header = nullptr;
        switch (curl_easy_header(transfer, "Set-Cookie", 0, CURLH_HEADER, static_cast<int>(request), &header)) {
            case CURLHE_MISSING:
            case CURLHE_NOHEADERS:
                continue;
            case CURLHE_NOREQUEST:
                return false;
            default:  // found, or the header API is not built in
                return true;
        }
    }
    return false;
#else
    (void)transfer;
    return true;
#endif
}

// Whether a request to one of the hosts (in lower case) would carry the cookie. Compared in place:
// the session may hold thousands of cookies, all looked at whenever a new host is asked.
bool sentToAny(const Cookie& cookie, const QSet<QString>& hosts) {
    const QStringView domain = cookie.domain;
    const QStringView site = cookie.includeSubdomains() ? domain.mid(1) : domain;
    for (const QString& host : hosts) {
        if (host.compare(site, Qt::CaseInsensitive) == 0 ||
            (cookie.includeSubdomains() && host.endsWith(domain, Qt::CaseInsensitive))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool CurlCookies::look(QHash<QString, Cookie>& cookies) {
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(curl_, CURLINFO_COOKIELIST, &list) != CURLE_OK) return false;
    // The lines' order may change, their set is what counts: a sum of hashes does not see order.
    std::size_t lines = 0;
    std::uint64_t sum = 0;
    for (curl_slist* item = list; item; item = item->next) {
        ++lines;
        sum += qHash(QByteArrayView(item->data), 0x5eed);
    }
    const bool changed = lines != heldLines_ || sum != heldSum_;
    if (changed) {
        cookies.reserve(static_cast<qsizetype>(lines));
        for (curl_slist* item = list; item; item = item->next) {
            if (auto cookie = readCookieLine(QString::fromUtf8(item->data))) cookies.insert(slotOf(*cookie), *cookie);
        }
        heldLines_ = lines;
        heldSum_ = sum;
    }
    curl_slist_free_all(list);
    return changed;
}

void CurlCookies::before(const QString& host) {
    if (!hosts_.contains(host.toLower())) {
        hosts_.insert(host.toLower());
        behind_ = true;
    }
    if (!behind_ && session_.generation() == pushed_) return;
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, session_.userAgent().toUtf8().constData());
    curl_easy_setopt(curl_, CURLOPT_COOKIELIST, "ALL");
    for (const Cookie& cookie : session_.cookies()) {
        if (sentToAny(cookie, hosts_)) {
            curl_easy_setopt(curl_, CURLOPT_COOKIELIST, cookieLine(cookie).toUtf8().constData());
        }
    }
    QHash<QString, Cookie> now;
    heldLines_ = 0;  // the handle's store was made anew: look at it in full
    look(now);
    held_ = std::move(now);
    pushed_ = session_.generation();
    behind_ = false;
}

void CurlCookies::after(CURL* transfer) {
    // A change of the session while the transfer ran came from elsewhere.
    const bool othersChanged = session_.generation() != pushed_;
    QHash<QString, Cookie> now;
    if (setCookies(transfer) && look(now)) {
        std::vector<Cookie> changed;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = held_.constFind(it.key());
            if (before == held_.cend() || *before != *it) changed.push_back(*it);
        }
        session_.set(changed);
        for (auto it = held_.cbegin(); it != held_.cend(); ++it) {
            if (!now.contains(it.key())) session_.remove(*it);
        }
        held_ = std::move(now);
    }
    pushed_ = session_.generation();
    behind_ = othersChanged;
}

}  // namespace ts

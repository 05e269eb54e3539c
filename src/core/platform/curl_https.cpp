/*
 * Sets per-request security options on a libcurl easy handle and turns the failures they cause
 * into messages for the user. prepareRequest runs before a transfer and returns the header list,
 * which the caller frees once the transfer ends. The other four functions take the transfer's
 * CURLcode afterwards: certificateFailed and downgradeRefused decide which of the two text
 * functions names the host.
 */
#include "core/platform/curl_https.h"

#include <QUrl>

namespace ts {

curl_slist* prepareRequest(CURL* easy, const QString& address, const RequestRules& rules) {
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    QString caFile = rules.caFile;
    if (caFile.isEmpty()) caFile = qEnvironmentVariable("CURL_CA_BUNDLE");
    const QByteArray ca = caFile.toLocal8Bit();
    // An empty path passes null, which puts back libcurl's default CA setting.
    curl_easy_setopt(easy, CURLOPT_CAINFO, ca.isEmpty() ? nullptr : ca.constData());  // libcurl copies it

    const QUrl url(address);
    const bool secure = url.scheme() == QStringLiteral("https");
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                     secure ? long{CURLPROTO_HTTPS} : long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
#endif
    // The rules keep hosts in lower case, so the URL's host is lowered before the lookup; any
    // other host gets no header list.
    const bool ownHost = rules.hosts.contains(url.host().toLower());
    curl_slist* list = nullptr;
    if (ownHost) {
        for (const auto& [name, value] : rules.headers) {
            list = curl_slist_append(list, QStringLiteral("%1: %2").arg(name, value).toUtf8().constData());
        }
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    // When provider headers are attached, redirects are not followed, so those headers never reach
    // a redirect target.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, list ? 0L : 1L);
    return list;
}

bool certificateFailed(CURLcode result) {
    switch (result) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return true;
        default:
            return false;
    }
}

QString certificateFailure(const QString& address, const QString& why) {
    return QStringLiteral("The certificate of %1 could not be verified: %2").arg(QUrl(address).host(), why);
}

bool downgradeRefused(CURLcode result, const QString& address) {
    // The first request is http or https, so only a redirect can reach a scheme that is refused.
    return result == CURLE_UNSUPPORTED_PROTOCOL && QUrl(address).scheme() == QStringLiteral("https");
}

QString downgradeFailure(const QString& address) {
    return QStringLiteral("%1 redirected an https request to plain http, which is refused").arg(QUrl(address).host());
}

}  // namespace ts

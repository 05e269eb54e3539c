#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace ts {

// One cookie as a Netscape cookie file holds it (the format that curl, wget and the browsers'
// export extensions write).
struct Cookie {
    QString domain;  // with a leading "." exactly when the cookie also goes to the subdomains
    QString path = QStringLiteral("/");
    bool secure = false;
    std::int64_t expires = 0;  // seconds since 1970; 0: a cookie of the browsing session
    QString name;
    QString value;
    bool httpOnly = false;

    bool includeSubdomains() const { return domain.startsWith('.'); }
    // The same domain, path and name: a later cookie replaces an earlier one.
    bool sameSlot(const Cookie& other) const;
    bool expiredAt(std::int64_t now) const { return expires > 0 && expires <= now; }
    bool operator==(const Cookie& other) const = default;
};

// The latest expiry a cookie file holds: the end of the year 9999. A later one, as some exporters
// write for "never", is read as this one.
inline constexpr std::int64_t latestExpiry = 253402300799;

// What a cookie text holds: every readable cookie, and the first line that is not one.
struct CookieText {
    std::vector<Cookie> cookies;
    int badLine = 0;  // 1-based; 0 when every line was read
    QString problem;
};

// One line of the file: domain, subdomains flag, path, secure flag, expiry, name and value,
// separated by tabs; "#HttpOnly_" before the domain marks an HTTP-only cookie. Nothing for a line
// of another form (a field with a control character included); `problem` then says what is wrong.
// The expiry is clamped to 0..latestExpiry, in reading as in writing.
std::optional<Cookie> readCookieLine(QString line, QString* problem = nullptr);
QString cookieLine(const Cookie& cookie);
// The cookie as its line reads back, or nothing when readCookieLine would refuse its line: only
// such cookies are written, so the file never holds a line its reader refuses.
std::optional<Cookie> writableCookie(const Cookie& cookie);

// Whether the cookie belongs to one of the sites (host or domain names, such as "google.com" or
// "maps.herold.at"): its domain is a site, lies below one, or is a domain above a site's host
// (a cookie that the site's host receives).
bool cookieOfSites(const Cookie& cookie, const QStringList& sites);

// A whole file: comments and blank lines are skipped, LF, CR LF and CR line ends all read.
CookieText readCookieText(const QByteArray& text);
// The file's text with its header line, CR LF line ends.
QByteArray cookieText(const std::vector<Cookie>& cookies);

}  // namespace ts

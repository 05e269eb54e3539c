#pragma once

#include <QByteArray>
#include <QString>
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

// What a cookie text holds: every readable cookie, and the first line that is not one.
struct CookieText {
    std::vector<Cookie> cookies;
    int badLine = 0;  // 1-based; 0 when every line was read
    QString problem;
};

// One line of the file: domain, subdomains flag, path, secure flag, expiry, name and value,
// separated by tabs; "#HttpOnly_" before the domain marks an HTTP-only cookie. Nothing for a line
// of another form; `problem` then says what is wrong.
std::optional<Cookie> readCookieLine(QString line, QString* problem = nullptr);
QString cookieLine(const Cookie& cookie);

// A whole file: comments and blank lines are skipped, LF and CR LF line ends both read.
CookieText readCookieText(const QByteArray& text);
// The file's text with its header line, CR LF line ends.
QByteArray cookieText(const std::vector<Cookie>& cookies);

}  // namespace ts

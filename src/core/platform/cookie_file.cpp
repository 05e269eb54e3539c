/*
 * Reads and writes Netscape cookie files and tells which cookies belong to given sites.
 * readCookieText cuts the bytes into lines, skips blanks and comments, and hands each remaining
 * line to readCookieLine, which checks the seven tab-separated fields and normalises domain, path
 * and expiry. cookieLine writes the same fields back, and writableCookie passes a cookie through
 * both to see whether its line reads back.
 */
#include "core/platform/cookie_file.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ts {

namespace {

// It starts with '#', so readCookieText must tell it apart from a comment before skipping.
const QString httpOnlyMark = QStringLiteral("#HttpOnly_");

// Either case reads, "true" or "False"; any other text gives nothing, which readCookieLine
// refuses.
std::optional<bool> flag(const QString& text) {
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

std::optional<Cookie> refuse(QString* problem, const QString& text) {
    if (problem) *problem = text;
    return std::nullopt;
}

bool hasControlCharacter(const QString& text) {
    // Tabs are already split off by then; CR, LF, NUL or DEL left in any field gets the whole line
    // refused.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// A negative expiry is written as 0, a session cookie; a later one is written as latestExpiry.
std::int64_t clampedExpiry(std::int64_t expires) { return std::clamp<std::int64_t>(expires, 0, latestExpiry); }

// Whether `name` is `site` or a name below it, in any case.
bool isOrBelow(QStringView name, QStringView site) {
    if (!name.endsWith(site, Qt::CaseInsensitive)) return false;
    // The character before the match must be a dot: "maps.herold.at" is below "herold.at", but
    // "xherold.at" is not.
    return name.size() == site.size() || name[name.size() - site.size() - 1] == u'.';
}

}  // namespace

bool Cookie::sameSlot(const Cookie& other) const {
    return domain.compare(other.domain, Qt::CaseInsensitive) == 0 && path == other.path && name == other.name;
}

std::optional<Cookie> readCookieLine(QString line, QString* problem) {
    Cookie cookie;
    if (line.startsWith(httpOnlyMark)) {
        cookie.httpOnly = true;
        line.remove(0, httpOnlyMark.size());
    }
    QStringList fields = line.split('\t');
    // Some writers leave out the tab before an empty value.
    if (fields.size() == 6) fields << QString();
    if (fields.size() != 7) {
        return refuse(problem,
                      QStringLiteral("not a cookie: 7 fields separated by tabs expected, found %1").arg(fields.size()));
    }
    const auto subdomains = flag(fields[1]);
    const auto secure = flag(fields[3]);
    if (!subdomains || !secure) return refuse(problem, QStringLiteral("the 2nd and 4th fields are TRUE or FALSE"));
    if (std::any_of(fields.begin(), fields.end(), hasControlCharacter)) {
        return refuse(problem, QStringLiteral("a field holds a control character"));
    }
    // Some exporters write the expiry with fractions of a second, some a huge number for "never";
    // most write whole seconds, read without the cost of a floating-point parse.
    const QString expiry = fields[4].trimmed();
    bool ok = false;
    double expires = static_cast<double>(expiry.toLongLong(&ok));
    if (!ok) expires = expiry.toDouble(&ok);
    // NaN slips past a < 0 test, so it is named; a huge or infinite value is capped like any
    // other.
    if (!ok || std::isnan(expires) || expires < 0) {
        return refuse(problem, QStringLiteral("the expiry \"%1\" is no time").arg(fields[4]));
    }
    if (fields[0].isEmpty() || fields[5].isEmpty())
        return refuse(problem, QStringLiteral("a cookie needs a domain and a name"));

    cookie.domain = fields[0];
    // The TRUE flag is held as the leading dot that includeSubdomains reads.
    if (*subdomains && !cookie.domain.startsWith('.')) cookie.domain.prepend('.');
    cookie.path = fields[2].isEmpty() ? QStringLiteral("/") : fields[2];
    cookie.secure = *secure;
    // Compared as a double first, so a value beyond the 64-bit range is never cast.
    cookie.expires = expires >= static_cast<double>(latestExpiry) ? latestExpiry : static_cast<std::int64_t>(expires);
    cookie.name = fields[5];
    cookie.value = fields[6];
    return cookie;
}

QString cookieLine(const Cookie& cookie) {
    const auto flagText = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    return (cookie.httpOnly ? httpOnlyMark : QString()) + QStringList{cookie.domain,
                                                                      flagText(cookie.includeSubdomains()),
                                                                      cookie.path,
                                                                      flagText(cookie.secure),
                                                                      QString::number(clampedExpiry(cookie.expires)),
                                                                      cookie.name,
                                                                      cookie.value}
                                                              .join('\t');
}

std::optional<Cookie> writableCookie(const Cookie& cookie) { return readCookieLine(cookieLine(cookie)); }

bool cookieOfSites(const Cookie& cookie, const QStringList& sites) {
    // Compared in place: a browser's export may hold tens of thousands of cookies.
    const auto bare = [](QStringView domain) { return domain.startsWith(u'.') ? domain.mid(1) : domain; };
    const QStringView domain = bare(cookie.domain);
    if (domain.isEmpty()) return false;
    return std::any_of(sites.begin(), sites.end(), [&](const QString& given) {
        const QStringView site = bare(given);
        // Site "maps.herold.at" matches cookie domain ".herold.at" through the second test.
        return isOrBelow(domain, site) ||
               (domain.contains(u'.') && isOrBelow(site, domain));  // never a bare top-level domain
    });
}

CookieText readCookieText(const QByteArray& text) {
    CookieText result;
    int number = 0;
    // Running on to start == size reads a last line without a line end; after a final line end,
    // that last line is empty and skipped.
    for (qsizetype start = 0; start <= text.size();) {
        // A line ends at LF, CR LF or a lone CR (the old Mac line end).
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const QString line = QString::fromUtf8(text.constData() + start, end - start);
        ++number;
        // CR LF steps over both characters, so it ends one line instead of leaving an empty one.
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        // The count includes skipped lines, so badLine is the line's place in the file.
        if (line.trimmed().isEmpty() || (line.startsWith('#') && !line.startsWith(httpOnlyMark))) continue;
        QString problem;
        if (auto cookie = readCookieLine(line, &problem)) {
            result.cookies.push_back(*cookie);
        } else if (result.badLine == 0) {
            result.badLine = number;
            result.problem = problem;
        }
    }
    return result;
}

QByteArray cookieText(const std::vector<Cookie>& cookies) {
    QByteArray text = "# Netscape HTTP Cookie File\r\n";
    for (const Cookie& cookie : cookies) text += cookieLine(cookie).toUtf8() + "\r\n";
    return text;
}

}  // namespace ts

#include "core/platform/cookie_file.h"

#include <QStringList>

namespace ts {

namespace {

const QString httpOnlyMark = QStringLiteral("#HttpOnly_");

std::optional<bool> flag(const QString& text) {
    if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

std::optional<Cookie> refuse(QString* problem, const QString& text) {
    if (problem) *problem = text;
    return std::nullopt;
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
    bool ok = false;
    // Some exporters write the expiry with fractions of a second.
    const double expires = fields[4].trimmed().toDouble(&ok);
    if (!ok || expires < 0) return refuse(problem, QStringLiteral("the expiry \"%1\" is no time").arg(fields[4]));
    if (fields[0].isEmpty() || fields[5].isEmpty())
        return refuse(problem, QStringLiteral("a cookie needs a domain and a name"));

    cookie.domain = fields[0];
    if (*subdomains && !cookie.domain.startsWith('.')) cookie.domain.prepend('.');
    cookie.path = fields[2].isEmpty() ? QStringLiteral("/") : fields[2];
    cookie.secure = *secure;
    cookie.expires = static_cast<std::int64_t>(expires);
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
                                                                      QString::number(cookie.expires),
                                                                      cookie.name,
                                                                      cookie.value}
                                                              .join('\t');
}

CookieText readCookieText(const QByteArray& text) {
    CookieText result;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines[i]);
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || (line.startsWith('#') && !line.startsWith(httpOnlyMark))) continue;
        QString problem;
        if (auto cookie = readCookieLine(line, &problem)) {
            result.cookies.push_back(*cookie);
        } else if (result.badLine == 0) {
            result.badLine = static_cast<int>(i + 1);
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

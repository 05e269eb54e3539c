#include "core/platform/web_session.h"

#include <QDateTime>
#include <QFile>

#include "core/platform/file_write.h"

namespace ts {

namespace {

std::int64_t now() { return QDateTime::currentSecsSinceEpoch(); }

QString slotKey(const Cookie& cookie) {
    return cookie.domain.toLower() + QLatin1Char('\t') + cookie.path + QLatin1Char('\t') + cookie.name;
}

}  // namespace

QString browserUserAgent() {
#if defined(_WIN32)
    const char* system = "Windows NT 10.0; Win64; x64";
#elif defined(__APPLE__)
    const char* system = "Macintosh; Intel Mac OS X 10_15_7";
#else
    const char* system = "X11; Linux x86_64";
#endif
    return QStringLiteral("Mozilla/5.0 (%1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36")
        .arg(QLatin1String(system));
}

WebSession::WebSession(QString file, QStringList sites)
    : file_(std::move(file)), userAgent_(browserUserAgent()), sites_(std::move(sites)) {
    if (file_.isEmpty()) return;
    QFile in(file_);
    if (!in.open(QIODevice::ReadOnly)) return;
    // The session's own file: a line spoilt by hand costs that cookie, not the session.
    setRead(readCookieText(in.readAll()).cookies);
}

bool WebSession::ofSites(const Cookie& cookie) const { return sites_.isEmpty() || cookieOfSites(cookie, sites_); }

bool WebSession::setOne(const Cookie& given, std::int64_t t) {
    if (!ofSites(given)) return false;
    // Only what the file can hold and read back: the session is what the next one reads.
    const auto cookie = writableCookie(given);
    return cookie && keep(*cookie, t);
}

// The cookie file's reader gives only cookies that its writer writes back as they were read (the
// cookie file's fuzz target holds it to that), so they skip the check: a browser's export may hold
// tens of thousands.
bool WebSession::setRead(const std::vector<Cookie>& cookies) {
    const std::int64_t t = now();
    bool any = false;
    for (const Cookie& cookie : cookies) any = (ofSites(cookie) && keep(cookie, t)) || any;
    return any;
}

bool WebSession::keep(const Cookie& cookie, std::int64_t t) {
    const QString key = slotKey(cookie);
    const auto slot = slots_.constFind(key);
    if (cookie.expiredAt(t)) {
        if (slot == slots_.cend()) return false;
        erase(*slot);
        return true;
    }
    if (slot == slots_.cend()) {
        slots_.insert(key, cookies_.size());
        cookies_.push_back(cookie);
        return true;
    }
    Cookie& held = cookies_[*slot];
    if (held == cookie) return false;
    held = cookie;
    return true;
}

// The last cookie takes the place of the erased one, so an erase costs the same however many
// cookies there are.
void WebSession::erase(std::size_t index) {
    slots_.remove(slotKey(cookies_[index]));
    if (index + 1 != cookies_.size()) {
        cookies_[index] = std::move(cookies_.back());
        slots_[slotKey(cookies_[index])] = index;
    }
    cookies_.pop_back();
}

bool WebSession::set(const std::vector<Cookie>& cookies) {
    const std::int64_t t = now();
    bool any = false;
    for (const Cookie& cookie : cookies) any = setOne(cookie, t) || any;
    if (any) changed();
    return any;
}

bool WebSession::remove(const Cookie& cookie) {
    const auto slot = slots_.constFind(slotKey(cookie));
    if (slot == slots_.cend()) return false;
    erase(*slot);
    changed();
    return true;
}

std::optional<QString> WebSession::read(const QString& path, int* ignored) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("%1: cannot be opened: %2").arg(path, in.errorString());
    const CookieText text = readCookieText(in.readAll());
    if (text.badLine > 0) return QStringLiteral("%1, line %2: %3").arg(path).arg(text.badLine).arg(text.problem);
    if (ignored) {
        *ignored = 0;
        for (const Cookie& cookie : text.cookies) *ignored += ofSites(cookie) ? 0 : 1;
    }
    if (setRead(text.cookies)) changed();
    return std::nullopt;
}

std::optional<QString> WebSession::takeSaveWarning() {
    if (saved_ || warned_) return std::nullopt;
    warned_ = true;
    return QStringLiteral("The session could not be saved: %1").arg(saveProblem_);
}

void WebSession::changed() {
    ++generation_;
    if (file_.isEmpty()) return;
    // Readable and writable by the user alone from its creation, moved over the old file whole.
    const auto problem = replaceFile(file_, cookieText(cookies_), FileAccess::ownerOnly);
    saved_ = !problem;
    if (problem) {
        saveProblem_ = *problem;
    } else {
        warned_ = false;
    }
}

}  // namespace ts

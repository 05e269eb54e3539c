#include "core/platform/web_session.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"

namespace ts {

namespace {

std::int64_t now() { return QDateTime::currentSecsSinceEpoch(); }

// Written whole beside the file, created readable and writable by the user alone before anything
// is in it, then moved over the old file: a reader never sees half a file, nobody else any of it.
bool writePrivately(const QString& path, const QByteArray& text) {
    const QString fresh = path + QStringLiteral(".new");
    QFile::remove(fresh);
    QFile out(fresh);
    if (!out.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return false;
    const bool written = out.write(text) == text.size() && out.flush();
    out.close();
    std::error_code error;
    if (written) std::filesystem::rename(nativePath(fresh), nativePath(path), error);
    if (!written || error) {
        QFile::remove(fresh);
        return false;
    }
    return true;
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

WebSession::WebSession(QString file) : file_(std::move(file)), userAgent_(browserUserAgent()) {
    if (file_.isEmpty()) return;
    QFile in(file_);
    if (!in.open(QIODevice::ReadOnly)) return;
    // The session's own file: a line spoilt by hand costs that cookie, not the session.
    const std::int64_t t = now();
    for (const Cookie& cookie : readCookieText(in.readAll()).cookies) setOne(cookie, t);
}

bool WebSession::setOne(const Cookie& cookie, std::int64_t t) {
    const auto slot =
        std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameSlot(cookie); });
    if (cookie.expiredAt(t)) {
        if (slot == cookies_.end()) return false;
        cookies_.erase(slot);
        return true;
    }
    if (slot == cookies_.end()) {
        cookies_.push_back(cookie);
        return true;
    }
    if (*slot == cookie) return false;
    *slot = cookie;
    return true;
}

bool WebSession::set(const std::vector<Cookie>& cookies) {
    const std::int64_t t = now();
    bool any = false;
    for (const Cookie& cookie : cookies) any = setOne(cookie, t) || any;
    if (any) changed();
    return any;
}

bool WebSession::remove(const Cookie& cookie) {
    const auto slot =
        std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) { return c.sameSlot(cookie); });
    if (slot == cookies_.end()) return false;
    cookies_.erase(slot);
    changed();
    return true;
}

std::optional<QString> WebSession::read(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("%1: cannot be opened: %2").arg(path, in.errorString());
    const CookieText text = readCookieText(in.readAll());
    if (text.badLine > 0) return QStringLiteral("%1, line %2: %3").arg(path).arg(text.badLine).arg(text.problem);
    set(text.cookies);
    return std::nullopt;
}

void WebSession::changed() {
    ++generation_;
    if (!file_.isEmpty()) saved_ = writePrivately(file_, cookieText(cookies_));
}

}  // namespace ts

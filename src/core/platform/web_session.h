#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/platform/cookie_file.h"

namespace ts {

// The User-Agent of a desktop browser on this platform, sent by the downloader and by the
// verification window's browser alike: services refuse clients that do not look like one.
QString browserUserAgent();

// The one browser session that the downloader and the verification window share with the tile
// services: the User-Agent and the cookies (a solved human check is remembered in a cookie). The
// cookies live on in a Netscape cookie file, readable only by the user, which is read when the
// session starts and written whenever they change. The cookies are indexed by their slot, so that
// the work of a change does not grow with the number of cookies.
class WebSession {
public:
    // `file` empty: the session is kept in memory only. `sites`: the sites whose cookies the
    // session keeps (see cookieOfSites); every other cookie, from a file, the session's own included,
    // or from a transfer, is ignored. Empty: every cookie is kept.
    explicit WebSession(QString file = {}, QStringList sites = {});

    const QString& file() const { return file_; }
    // Keeps the cookies of these sites too (an imagery provider's hosts); with no sites set, every
    // cookie is kept already.
    void addSites(const QStringList& sites) {
        if (sites_.isEmpty()) return;
        for (const QString& site : sites) {
            if (!sites_.contains(site)) sites_ << site;
        }
    }
    const QString& userAgent() const { return userAgent_; }
    void setUserAgent(const QString& agent) { userAgent_ = agent; }

    const std::vector<Cookie>& cookies() const { return cookies_; }
    // Counts the changes of the cookies, so that a party that copied them can tell it is behind.
    std::uint64_t generation() const { return generation_; }

    // Adds each cookie or replaces the one in its slot; an expired cookie empties its slot, as a
    // service deletes a cookie. Returns whether anything changed; a change is saved at once.
    bool set(const std::vector<Cookie>& cookies);
    bool remove(const Cookie& cookie);

    // Reads a Netscape cookie file into the session. Returns what is wrong ("<path>, line N: ..."),
    // or nothing once its cookies are in; `ignored` then counts the cookies of other sites.
    std::optional<QString> read(const QString& path, int* ignored = nullptr);

    // Whether the last save worked; the cookies stay in the session either way.
    bool saved() const { return saved_; }
    // The warning for the user when a save failed ("The session could not be saved: <path>:
    // <reason>"), given once: nothing again until a save has worked and another has failed.
    std::optional<QString> takeSaveWarning();

private:
    bool ofSites(const Cookie& cookie) const;
    bool setOne(const Cookie& cookie, std::int64_t now);
    bool setRead(const std::vector<Cookie>& cookies);
    bool keep(const Cookie& cookie, std::int64_t now);
    void erase(std::size_t index);
    void changed();

    QString file_;
    QString userAgent_;
    QStringList sites_;
    std::vector<Cookie> cookies_;
    QHash<QString, std::size_t> slots_;  // a cookie's slot key: its index in cookies_
    std::uint64_t generation_ = 0;
    bool saved_ = true;
    QString saveProblem_;
    bool warned_ = false;
};

}  // namespace ts

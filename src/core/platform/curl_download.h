#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "core/platform/request_rules.h"
#include "core/platform/url_download.h"

namespace ts {

class WebSession;

// Limits of one transfer.
struct DownloadLimits {
    std::chrono::seconds stall{20};          // a transfer slower than `slowest` for this long ends
    std::chrono::seconds connect{10};        // time to reach the server or the proxy
    qint64 longestAnswer = 4 * 1024 * 1024;  // a longer answer is a failed transfer
    std::chrono::seconds total{60};          // the longest a transfer may take, redirects included
    long slowest = 1024;                     // bytes a second
    long redirects = 5;                      // redirects followed; one more is a failed transfer
    // After a cancel, a transfer may still end this long: a tile about to arrive is taken.
    std::chrono::milliseconds cancelGrace{500};
};

// The URL download over libcurl. Up to `connections` transfers run at once in one multi handle,
// whose connections to a service (or to the proxy that http_proxy names, which libcurl honours by
// itself) are kept alive and reused from one transfer to the next. The body of every answer that
// arrives whole is saved, whatever its HTTP status, which comes with the result (and the wait a
// Retry-After asks for): the tile fetch judges the two. It is written beside the target under a
// temporary name, created anew (never through a link that lies there), and takes the target's
// name only once complete, so a transfer that breaks off or stalls leaves no file.
class CurlDownload : public UrlDownload {
public:
    // `yield` is called every few milliseconds while a transfer runs, so the window keeps
    // repainting and its handlers (the cancel click) run.
    explicit CurlDownload(std::function<void()> yield = {}, DownloadLimits limits = {}, int connections = 4);
    ~CurlDownload() override;
    CurlDownload(const CurlDownload&) = delete;
    CurlDownload& operator=(const CurlDownload&) = delete;

    // The failure text is libcurl's, or says that the file could not be written.
    DownloadResult download(const QString& address, const QString& file, Landing landing = Landing::renamed) override;
    int connections() const override;
    Transfer begin(const QString& address, const QString& file, Landing landing = Landing::renamed) override;
    DownloadResult finish(Transfer&& transfer) override;
    void cancelWhen(std::function<bool()> cancelled) override;
    void whileWaiting(std::function<void()> meanwhile) override;

    // The transfers from now on belong to the session: its User-Agent and its cookies go out with
    // them, and the cookies the services set come back into it. Without a session the handle keeps
    // the cookies of its own transfers and sends the browser User-Agent.
    void useSession(WebSession& session);
    // The CA file and a provider's headers and User-Agent for the transfers from now on.
    void useRules(RequestRules rules);

private:
    void abandon(void* handle) override;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ts

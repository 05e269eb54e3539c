#include "core/platform/curl_download.h"

#include <curl/curl.h>

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/platform/curl_cookies.h"
#include "core/platform/curl_https.h"
#include "core/platform/native_path.h"
#include "core/platform/web_session.h"

namespace ts {

namespace {

// How often a running transfer lets the window handle its events.
constexpr int yieldMilliseconds = 25;

// Gives the finished temporary file the target's name, replacing an older file at once. Unlike a
// save file it does not force the data to the disk first: a tile is cheap to fetch again, and
// waiting for the disk would cost more than the transfer. Returns the system's reason when it fails.
std::error_code moveInPlace(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return error;
}

// One transfer in flight: its easy handle, the temporary file beside the target, and how it ended.
// The easy handle points back to it (CURLOPT_PRIVATE), and the caller's Transfer holds it.
struct Flight {
    CURL* easy = nullptr;
    QString file;
    QString address;
    curl_slist* headers = nullptr;  // a provider's headers, for this transfer
    QFile out;
    bool direct = false;  // `out` is the file itself (Landing::direct)
    QByteArray body;      // what was written, kept so that the answer is judged without reading the file
    qint64 received = 0;
    qint64 longest = 0;
    bool tooLong = false;
    QString writeError;  // the system's reason when the file could not be written
    bool done = false;
    CURLcode result = CURLE_OK;
    char error[CURL_ERROR_SIZE] = {};

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* transfer = static_cast<Flight*>(user);
        const auto bytes = static_cast<qint64>(size * count);
        // Also answers without a length are capped: a short write makes libcurl end the transfer.
        if (transfer->received + bytes > transfer->longest) {
            transfer->tooLong = true;
            return 0;
        }
        transfer->received += bytes;
        // A write the disk takes only in part is followed by one for the rest, which then fails
        // with the system's reason (a short write alone sets none).
        qint64 written = 0;
        while (written < bytes) {
            const qint64 part = transfer->out.write(data + written, bytes - written);
            if (part <= 0) break;
            written += part;
        }
        if (written == bytes) {
            transfer->body.append(data, bytes);
            return size * count;
        }
        transfer->writeError = transfer->out.errorString();
        return 0;
    }
};

QString tooLongText(qint64 longest) { return QStringLiteral("the answer is longer than %1 bytes").arg(longest); }

}  // namespace

// Every transfer is an easy handle in one multi handle, which keeps the connections between
// transfers and lets a wait look at the transfers in short slices, yielding to the window between
// them. Easy handles are reused, so their settings are made once.
struct CurlDownload::Impl {
    CURLM* multi = nullptr;
    std::function<void()> yield;
    DownloadLimits limits;
    int connections = 1;
    std::vector<CURL*> idle;
    std::vector<std::unique_ptr<Flight>> transfers;
    bool waiting = false;
    std::function<bool()> cancelled;
    std::function<void()> meanwhile;
    std::optional<std::chrono::steady_clock::time_point> cancelSeen;  // when a wait first saw the cancel
    // One cookie store for every transfer, as a browser has: the easy handles share it, and the
    // session is kept in step with it through a handle of its own that never transfers.
    CURLSH* share = nullptr;
    CURL* cookieHandle = nullptr;
    WebSession* session = nullptr;
    std::unique_ptr<CurlCookies> cookies;
    RequestRules rules;

    // Whether the answer carries one of the provider's no-tile headers.
    bool noTile(CURL* easy) const {
        for (const auto& [name, values] : rules.noTileHeader) {
            curl_header* header = nullptr;
            if (curl_easy_header(easy, name.toUtf8().constData(), 0, CURLH_HEADER, -1, &header) != CURLHE_OK) continue;
            if (values.isEmpty() || values.contains(QString::fromUtf8(header->value).trimmed())) return true;
        }
        return false;
    }

    QByteArray userAgent() const {
        if (!rules.userAgent.isEmpty()) return rules.userAgent.toUtf8();
        return (session ? session->userAgent() : browserUserAgent()).toUtf8();
    }

    CURL* easyHandle() {
        if (!idle.empty()) {
            CURL* easy = idle.back();
            idle.pop_back();
            return easy;
        }
        CURL* curl = curl_easy_init();
        if (!curl) return nullptr;
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
#endif
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.redirects);
        curl_easy_setopt(curl, CURLOPT_SHARE, share);
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // the cookie engine on, with no file of its own
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
        // A deadline for the whole transfer, and a speed floor: a service that trickles is dropped.
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.total.count()));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.slowest);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
        // An answer that announces its length is refused before its body comes.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.longestAnswer));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Flight::write);
        return curl;
    }

    Flight* find(const QString& file) {
        const auto it = std::find_if(transfers.begin(), transfers.end(),
                                     [&file](const auto& transfer) { return transfer->file == file; });
        return it == transfers.end() ? nullptr : it->get();
    }

    // Moves the transfers along until `transfer` has ended; false when a cancel came first.
    bool waitFor(Flight& transfer) {
        waiting = true;
        cancelSeen.reset();
        auto nextYield = std::chrono::steady_clock::now() + std::chrono::milliseconds(yieldMilliseconds);
        auto nextTick = nextYield;
        while (!transfer.done) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int left = 0;
            bool oneEnded = false;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                char* own = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &own);
                auto* ended = reinterpret_cast<Flight*>(own);
                if (!ended) continue;
                ended->done = true;
                ended->result = message->data.result;
                oneEnded = true;
            }
            if (transfer.done) break;
            // A connection is free, or the caller's pace may allow the next request by now: the
            // caller may begin the next transfer at once.
            if (meanwhile && (oneEnded || std::chrono::steady_clock::now() >= nextTick)) {
                waiting = false;
                meanwhile();
                waiting = true;
                nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(yieldMilliseconds);
            }
            curl_multi_poll(multi, nullptr, 0, yieldMilliseconds, nullptr);
            const auto now = std::chrono::steady_clock::now();
            if (yield && now >= nextYield) {
                yield();
                nextYield = now + std::chrono::milliseconds(yieldMilliseconds);
            }
            if (cancelled && cancelled()) {
                // A tile about to arrive is still taken; a transfer that takes longer ends.
                if (!cancelSeen) cancelSeen = now;
                if (now - *cancelSeen >= limits.cancelGrace) {
                    waiting = false;
                    return false;
                }
            } else {
                cancelSeen.reset();
            }
        }
        if (!transfer.done) transfer.result = CURLE_RECV_ERROR;
        transfer.done = true;
        waiting = false;
        return true;
    }

    // Takes the transfer out of the multi handle and keeps its easy handle for the next one.
    std::unique_ptr<Flight> release(Flight& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_setopt(transfer.easy, CURLOPT_WRITEDATA, nullptr);
        curl_easy_setopt(transfer.easy, CURLOPT_ERRORBUFFER, nullptr);
        curl_easy_setopt(transfer.easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(transfer.easy, CURLOPT_PRIVATE, nullptr);
        curl_slist_free_all(std::exchange(transfer.headers, nullptr));
        idle.push_back(transfer.easy);
        const auto it = std::find_if(transfers.begin(), transfers.end(),
                                     [&transfer](const auto& t) { return t.get() == &transfer; });
        std::unique_ptr<Flight> owned = std::move(*it);
        transfers.erase(it);
        return owned;
    }
};

CurlDownload::CurlDownload(std::function<void()> yield, DownloadLimits limits, int connections)
    : impl_(std::make_unique<Impl>()) {
    impl_->yield = std::move(yield);
    impl_->limits = limits;
    impl_->connections = std::clamp(connections, 1, 16);
    impl_->multi = curl_multi_init();
    impl_->share = curl_share_init();
    if (impl_->share) curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    impl_->cookieHandle = curl_easy_init();
    if (impl_->cookieHandle) {
        curl_easy_setopt(impl_->cookieHandle, CURLOPT_SHARE, impl_->share);
        curl_easy_setopt(impl_->cookieHandle, CURLOPT_COOKIEFILE, "");
    }
    if (!impl_->multi) return;
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(impl_->connections));
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(impl_->connections));
}

CurlDownload::~CurlDownload() {
    // Transfers still held elsewhere must not outlive the download; whatever is left goes.
    while (!impl_->transfers.empty()) abandon(impl_->transfers.back().get());
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    for (CURL* easy : impl_->idle) curl_easy_cleanup(easy);
    impl_->cookies.reset();
    if (impl_->cookieHandle) curl_easy_cleanup(impl_->cookieHandle);
    if (impl_->share) curl_share_cleanup(impl_->share);
}

void CurlDownload::useSession(WebSession& session) {
    impl_->session = &session;
    if (impl_->cookieHandle) impl_->cookies = std::make_unique<CurlCookies>(impl_->cookieHandle, session);
}

void CurlDownload::useRules(RequestRules rules) { impl_->rules = std::move(rules); }

int CurlDownload::connections() const { return impl_->connections; }

Transfer CurlDownload::begin(const QString& address, const QString& file, Landing landing) {
    // A handler that runs during a wait cannot start transfers of its own, nor two into one file.
    if (!impl_->multi) return Transfer::refused(QStringLiteral("the download could not be set up"));
    if (impl_->waiting) return Transfer::refused(QStringLiteral("another transfer is running"));
    if (impl_->find(file)) return Transfer::refused(QStringLiteral("another transfer is running into %1").arg(file));
    auto transfer = std::make_unique<Flight>();
    transfer->file = file;
    transfer->longest = impl_->limits.longestAnswer;
    // Written beside the target, under a name no tile has, and renamed when complete. What lies
    // under that name goes (a link itself, not what it points to), and the file is created
    // new (an open that creates fails on any name that is there, a link too), so nothing is ever
    // written through a link.
    transfer->direct = landing == Landing::direct;
    // Unbuffered: libcurl hands over large pieces anyway, and a write that fails then fails at
    // once with the system's reason ("No space left on device"), not in a later flush.
    transfer->out.setFileName(transfer->direct ? file : file + QStringLiteral(".part"));
    const auto mode = QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered;
    if (!transfer->out.open(mode)) {
        QFile::remove(transfer->out.fileName());
        transfer->out.open(mode);
    }
    if (!transfer->out.isOpen()) {
        // The one cause that is not libcurl's: the temporary file cannot be made.
        return Transfer::refused(QStringLiteral("%1: %2").arg(transfer->out.fileName(), transfer->out.errorString()),
                                 true);
    }
    transfer->easy = impl_->easyHandle();
    if (!transfer->easy) {
        transfer->out.remove();
        return Transfer::refused(QStringLiteral("the transfer could not be started"));
    }
    // The session's cookies go out with the request, its User-Agent too.
    if (impl_->cookies) impl_->cookies->before(QUrl(address).host());
    curl_easy_setopt(transfer->easy, CURLOPT_USERAGENT, impl_->userAgent().constData());  // libcurl copies it
    const QByteArray url = address.toUtf8();
    curl_easy_setopt(transfer->easy, CURLOPT_URL, url.constData());  // libcurl copies it
    transfer->address = address;
    transfer->headers = prepareRequest(transfer->easy, address, impl_->rules);
    curl_easy_setopt(transfer->easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(transfer->easy, CURLOPT_ERRORBUFFER, transfer->error);
    curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, transfer.get());
    if (curl_multi_add_handle(impl_->multi, transfer->easy) != CURLM_OK) {
        curl_easy_setopt(transfer->easy, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(transfer->easy, CURLOPT_PRIVATE, nullptr);
        curl_slist_free_all(transfer->headers);
        impl_->idle.push_back(transfer->easy);
        transfer->out.remove();
        return Transfer::refused(QStringLiteral("the transfer could not be started"));
    }
    Flight* const flight = transfer.get();
    impl_->transfers.push_back(std::move(transfer));
    return Transfer(*this, flight, file);
}

DownloadResult CurlDownload::finish(Transfer&& begun) {
    if (!begun) return UrlDownload::finish(std::move(begun));
    Flight* const found = static_cast<Flight*>(begun.release());
    if (!impl_->waitFor(*found)) {
        abandon(found);
        return DownloadResult::ended(TransferEnd::cancelled, QStringLiteral("cancelled"));
    }
    const std::unique_ptr<Flight> transfer = impl_->release(*found);
    const QString& file = transfer->file;
    // The cookies the service set go into the session.
    if (impl_->cookies) impl_->cookies->after(transfer->easy);

    DownloadResult result;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &result.status);
#if LIBCURL_VERSION_NUM >= 0x074200
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(transfer->easy, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0) {
        result.retryAfter = static_cast<int>(std::min<curl_off_t>(retryAfter, 24 * 3600));
    }
#endif
    const QString partial = transfer->out.fileName();
    const bool written = transfer->out.flush() && transfer->out.error() == QFileDevice::NoError;
    if (!written && transfer->writeError.isEmpty()) transfer->writeError = transfer->out.errorString();
    transfer->out.close();
    const bool ok = transfer->result == CURLE_OK && written;
    if (ok) {
        const std::error_code moved = transfer->direct ? std::error_code() : moveInPlace(partial, file);
        if (!moved) {
            result.end = TransferEnd::complete;
            result.noTile = impl_->noTile(transfer->easy);
            result.body = std::move(transfer->body);
            return result;
        }
        transfer->writeError = QString::fromStdString(moved.message());
    }
    QFile::remove(partial);
    const QString why = transfer->error[0] != '\0' ? QString::fromUtf8(transfer->error)
                                                   : QString::fromUtf8(curl_easy_strerror(transfer->result));
    if (transfer->tooLong || transfer->result == CURLE_FILESIZE_EXCEEDED) {
        return DownloadResult::ended(TransferEnd::failed, tooLongText(transfer->longest));
    }
    if (ok || !written || transfer->result == CURLE_WRITE_ERROR) {
        return DownloadResult::ended(TransferEnd::unwritable,
                                     QStringLiteral("%1 could not be written: %2").arg(file, transfer->writeError));
    }
    if (certificateFailed(transfer->result)) {
        return DownloadResult::ended(TransferEnd::certificate, certificateFailure(transfer->address, why));
    }
    if (downgradeRefused(transfer->result, transfer->address)) {
        return DownloadResult::ended(TransferEnd::downgraded, downgradeFailure(transfer->address));
    }
    return DownloadResult::ended(TransferEnd::failed, why);
}

void CurlDownload::abandon(void* handle) {
    auto* const found = static_cast<Flight*>(handle);
    const std::unique_ptr<Flight> transfer = impl_->release(*found);
    if (impl_->cookies) impl_->cookies->after(transfer->easy);  // an answer begun may have set some
    transfer->out.close();
    transfer->out.remove();
}

void CurlDownload::cancelWhen(std::function<bool()> cancelled) {
    impl_->cancelled = std::move(cancelled);
    impl_->cancelSeen.reset();
}

void CurlDownload::whileWaiting(std::function<void()> meanwhile) { impl_->meanwhile = std::move(meanwhile); }

DownloadResult CurlDownload::download(const QString& address, const QString& file, Landing landing) {
    return finish(begin(address, file, landing));
}

}  // namespace ts

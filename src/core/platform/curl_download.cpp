#include "core/platform/curl_download.h"

#include <curl/curl.h>

#include <QFile>
#include <filesystem>
#include <system_error>

namespace ts {

namespace {

// How often a running transfer lets the window handle its events.
constexpr int yieldMilliseconds = 25;

std::filesystem::path nativePath(const QString& path) {
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Gives the finished temporary file the target's name, replacing an older file at once. Unlike a
// save file it does not force the data to the disk first: a tile is cheap to fetch again, and
// waiting for the disk would cost more than the transfer.
bool moveInPlace(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return !error;
}

}  // namespace

// The easy handle runs inside a multi handle, which keeps the connections between transfers and
// lets the transfer wait for data in short slices, yielding to the window between them.
struct CurlDownload::Impl {
    CURLM* multi = nullptr;
    CURL* curl = nullptr;
    std::function<void()> yield;
    bool busy = false;
    char error[CURL_ERROR_SIZE] = {};

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto* out = static_cast<QFile*>(user);
        const auto bytes = static_cast<qint64>(size * count);
        // A short write makes libcurl end the transfer with an error.
        return out->write(data, bytes) == bytes ? size * count : 0;
    }

    CURLcode perform() {
        if (curl_multi_add_handle(multi, curl) != CURLM_OK) return CURLE_FAILED_INIT;
        auto nextYield = std::chrono::steady_clock::now() + std::chrono::milliseconds(yieldMilliseconds);
        int running = 1;
        while (running) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            if (!running) break;
            curl_multi_poll(multi, nullptr, 0, yieldMilliseconds, nullptr);
            const auto now = std::chrono::steady_clock::now();
            if (yield && now >= nextYield) {
                yield();
                nextYield = now + std::chrono::milliseconds(yieldMilliseconds);
            }
        }
        CURLcode result = CURLE_RECV_ERROR;
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }
};

CurlDownload::CurlDownload(std::function<void()> yield, DownloadLimits limits) : impl_(std::make_unique<Impl>()) {
    impl_->yield = std::move(yield);
    impl_->multi = curl_multi_init();
    CURL* curl = curl_easy_init();
    impl_->curl = curl;
    if (!curl || !impl_->multi) return;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, impl_->error);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, long{CURLPROTO_HTTP | CURLPROTO_HTTPS});
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "TileScenery/2.7");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
    // Below one byte per second for the whole stall time: the transfer has stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall.count()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl::write);
}

CurlDownload::~CurlDownload() {
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
    if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

DownloadResult CurlDownload::download(const QString& address, const QString& file) {
    impl_->error[0] = '\0';
    if (!impl_->curl || !impl_->multi) return {false, QStringLiteral("the download could not be set up")};
    // A handler that runs during a yield cannot start a second transfer on the one handle.
    if (impl_->busy) return {false, QStringLiteral("another transfer is running")};
    // Written beside the target, under a name no tile has, and renamed when complete.
    const QString partial = file + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {false, out.errorString()};

    impl_->busy = true;
    const QByteArray url = address.toUtf8();
    curl_easy_setopt(impl_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, &out);
    const CURLcode result = impl_->perform();
    curl_easy_setopt(impl_->curl, CURLOPT_WRITEDATA, nullptr);
    impl_->busy = false;

    const bool written = out.flush() && out.error() == QFileDevice::NoError;
    out.close();
    if (result == CURLE_OK && written && moveInPlace(partial, file)) return {true, QString()};
    QFile::remove(partial);
    if (impl_->error[0] != '\0') return {false, QString::fromUtf8(impl_->error)};
    if (result != CURLE_OK) return {false, QString::fromUtf8(curl_easy_strerror(result))};
    return {false, QStringLiteral("the file could not be written")};
}

}  // namespace ts

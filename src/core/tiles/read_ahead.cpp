#include "core/tiles/read_ahead.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"
#include "core/tiles/retry_policy.h"

namespace ts {

namespace {

std::error_code rename(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return error;
}

}  // namespace

DownloadResult ReadAhead::noted(DownloadResult result) {
    if (result.cancelled) return result;
    if (result.complete) forbiddenInARow_ = result.status == 403 ? forbiddenInARow_ + 1 : 0;
    if (result.complete && result.status == 403) lastFailure_ = statusText(result.status);
    if (!result.complete) {
        lastFailure_ = result.failure;
    } else if (statusKind(result.status) == StatusKind::transient) {
        lastFailure_ = statusText(result.status);
        // A service that says it is busy gets fewer requests from now on.
        if (result.status == 429 || result.status == 503) pacer_.refused();
    } else {
        pacer_.answered();
    }
    return result;
}

DownloadResult ReadAhead::download(const QString& address, const QString& file) {
    const auto it = std::find_if(ahead_.begin(), ahead_.end(), [&file](const Ahead& a) { return a.file == file; });
    if (it == ahead_.end()) {
        const auto now = RequestPacer::Clock::now();
        const auto turn = pacer_.next();
        if (turn > now && wait_ && !wait_(std::chrono::ceil<std::chrono::milliseconds>(turn - now))) {
            DownloadResult cancelled{false, QStringLiteral("cancelled")};
            cancelled.cancelled = true;
            return cancelled;
        }
        pacer_.sent(RequestPacer::Clock::now());
        return noted(downloader_.download(address, file));
    }
    const QString requested = it->address;
    ahead_.erase(it);
    const QString side = sideName(file);
    DownloadResult result = downloader_.finish(side);
    result.address = requested;
    if (result.complete) {
        if (const std::error_code error = rename(side, file)) {
            QFile::remove(side);
            result = {false,
                      QStringLiteral("%1 could not be written: %2").arg(file, QString::fromStdString(error.message())),
                      true};
        }
    }
    return noted(result);
}

bool ReadAhead::requestAhead(const QString& address, const QString& file, std::size_t step) {
    const auto now = RequestPacer::Clock::now();
    if (requested(file) || pacer_.next() > now || !downloader_.begin(address, sideName(file))) return false;
    pacer_.sent(now);
    ahead_.push_back({file, address, step});
    return true;
}

bool ReadAhead::requested(const QString& file) const {
    return std::any_of(ahead_.begin(), ahead_.end(), [&file](const Ahead& a) { return a.file == file; });
}

void ReadAhead::dropBefore(std::size_t step) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        if (it->step >= step) {
            ++it;
            continue;
        }
        downloader_.abandon(sideName(it->file));
        it = ahead_.erase(it);
    }
}

void ReadAhead::abandonAll() {
    if (ahead_.empty()) return;
    for (const Ahead& a : ahead_) downloader_.abandon(sideName(a.file));
    ahead_.clear();
    ++drops_;
}

}  // namespace ts

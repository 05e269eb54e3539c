#include "core/tiles/read_ahead.h"

#include <algorithm>

#include "core/tiles/retry_policy.h"

namespace ts {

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

DownloadResult ReadAhead::download(const QString& address, const QString& file, Landing landing) {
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
        return noted(downloader_.download(address, file, landing));
    }
    const QString requested = it->address;
    Transfer transfer = std::move(it->transfer);
    ahead_.erase(it);
    DownloadResult result = downloader_.finish(std::move(transfer));
    result.address = requested;
    return noted(result);
}

bool ReadAhead::requestAhead(const QString& address, const QString& file, std::size_t step, Landing landing) {
    const auto now = RequestPacer::Clock::now();
    if (requested(file) || pacer_.next() > now) return false;
    Transfer transfer = downloader_.begin(address, file, landing);
    if (!transfer) return false;
    pacer_.sent(now);
    ahead_.push_back({file, address, step, std::move(transfer)});
    return true;
}

bool ReadAhead::requested(const QString& file) const {
    return std::any_of(ahead_.begin(), ahead_.end(), [&file](const Ahead& a) { return a.file == file; });
}

void ReadAhead::abandonAll() {
    if (ahead_.empty()) return;
    ahead_.clear();  // each transfer dropped is abandoned, its side file with it
    ++drops_;
}

void ReadAhead::dropBefore(std::size_t step) {
    std::erase_if(ahead_, [step](const Ahead& a) { return a.step < step; });
}

}  // namespace ts

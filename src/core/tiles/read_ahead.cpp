/*
 * Downloads through a transfer started ahead for the same file if there is one, and otherwise
 * sends a fresh request once the pacer's turn comes. Every result passes through noted, which
 * feeds the pacer and keeps the last failure text. Busy answers slow the pacer once per episode,
 * and slowedDown_ marks when that episode began.
 */
#include "core/tiles/read_ahead.h"

#include <algorithm>

#include "core/tiles/retry_policy.h"

namespace ts {

void ReadAhead::slowDown(RequestPacer::Clock::time_point now) {
    pacer_.refused();
    slowedDown_ = now;
}

void ReadAhead::refused() { slowDown(RequestPacer::Clock::now()); }

// Cancelled results change nothing. An unfinished transfer keeps its failure text, and a transient
// status keeps its status text. Every other complete answer, error statuses included, counts as
// good toward speeding up.
DownloadResult ReadAhead::noted(DownloadResult result, RequestPacer::Clock::time_point sent) {
    if (result.end == TransferEnd::cancelled) return result;
    if (!result.complete()) {
        lastFailure_ = result.failure;
    } else if (statusKind(result.status) == StatusKind::transient) {
        lastFailure_ = statusText(result.status);
        // A service that says it is busy gets fewer requests from now on: once for one episode.
        if (result.status == 429 || result.status == 503) {
            // Say the run slowed down at 10 s: a 503 to a request sent at 9 s gets a Retry-After
            // of 0 without a new halving, while one sent at 11 s halves again.
            if (slowedDown_ && sent < *slowedDown_) {
                result.retryAfter = 0;  // the wait of its episode is over: asked for again at once
            } else {
                slowDown(RequestPacer::Clock::now());
            }
        }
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
        // Without a wait function the request goes at once, even before its turn. Rounding up
        // means the wait never ends early: 0.3 ms left becomes 1 ms.
        if (turn > now && wait_ && !wait_(std::chrono::ceil<std::chrono::milliseconds>(turn - now))) {
            return DownloadResult::ended(TransferEnd::cancelled, QStringLiteral("cancelled"));
        }
        const auto sent = RequestPacer::Clock::now();
        pacer_.sent(sent);
        return noted(downloader_.download(address, file, landing), sent);
    }
    // The result takes the address actually requested ahead, and the episode check uses when that
    // request went out.
    const QString requested = it->address;
    const auto sent = it->sent;
    Transfer transfer = std::move(it->transfer);
    ahead_.erase(it);
    DownloadResult result = downloader_.finish(std::move(transfer));
    result.address = requested;
    return noted(result, sent);
}

bool ReadAhead::requestAhead(const QString& address, const QString& file, std::size_t step, Landing landing) {
    const auto now = RequestPacer::Clock::now();
    // Requests ahead never wait; they are skipped until their turn.
    if (requested(file) || pacer_.next() > now) return false;
    Transfer transfer = downloader_.begin(address, file, landing);
    if (!transfer) return false;
    // The pacer counts a request ahead only once it has started.
    pacer_.sent(now);
    ahead_.push_back({file, address, step, now, std::move(transfer)});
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
    // Unlike abandonAll, this does not count as a drop.
    std::erase_if(ahead_, [step](const Ahead& a) { return a.step < step; });
}

}  // namespace ts

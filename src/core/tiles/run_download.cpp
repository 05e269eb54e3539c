/*
 * Downloads through a transfer started ahead for the same file if there is one, and otherwise
 * through the downloader directly. Each transfer started ahead writes a side file, which is
 * renamed onto the tile's file only after a complete finish. Dropped transfers are abandoned with
 * their side files, and noted keeps the last failure text.
 */
#include "core/tiles/run_download.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/platform/native_path.h"

namespace ts {

namespace {

bool rename(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    // The rename reports failure instead of throwing.
    return !error;
}

}  // namespace

DownloadResult RunDownload::noted(DownloadResult result) {
    if (!result.complete) lastFailure_ = result.failure;
    return result;
}

DownloadResult RunDownload::download(const QString& address, const QString& file) {
    const auto it = std::find_if(ahead_.begin(), ahead_.end(), [&file](const Ahead& a) { return a.file == file; });
    if (it == ahead_.end()) return noted(downloader_.download(address, file));
    const QString requested = it->address;
    ahead_.erase(it);
    const QString side = sideName(file);
    DownloadResult result = downloader_.finish(side);
    result.address = requested;
    // Only complete results are moved into place. If the rename fails, the side file is removed
    // and the result becomes a failure naming the file.
    if (result.complete && !rename(side, file)) {
        QFile::remove(side);
        result = {false, QStringLiteral("%1 could not be written").arg(file), true};
    }
    return noted(result);
}

bool RunDownload::requestAhead(const QString& address, const QString& file, std::size_t step) {
    // A transfer that fails to begin is not recorded, so a later download of that file requests it
    // afresh.
    if (requested(file) || !downloader_.begin(address, sideName(file))) return false;
    ahead_.push_back({file, address, step});
    return true;
}

bool RunDownload::requested(const QString& file) const {
    return std::any_of(ahead_.begin(), ahead_.end(), [&file](const Ahead& a) { return a.file == file; });
}

void RunDownload::dropBefore(std::size_t step) {
    for (auto it = ahead_.begin(); it != ahead_.end();) {
        if (it->step >= step) {
            ++it;
            continue;
        }
        downloader_.abandon(sideName(it->file));
        it = ahead_.erase(it);
    }
}

void RunDownload::abandonAll() {
    if (ahead_.empty()) return;
    // drops_ counts only clears that dropped something.
    for (const Ahead& a : ahead_) downloader_.abandon(sideName(a.file));
    ahead_.clear();
    ++drops_;
}

}  // namespace ts

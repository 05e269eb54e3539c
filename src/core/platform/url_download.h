#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace ts {

// How one transfer ended.
enum class TransferEnd {
    complete,     // the whole answer is in the file, whatever its HTTP status
    failed,       // it broke off, stalled, or the network refused it; the failure says why
    unwritable,   // the file could not be written: the disk failed, not the service
    cancelled,    // the run was cancelled while the transfer was in flight
    certificate,  // the server's certificate could not be verified: the run must end
    downgraded,   // an https address was sent on to a plain http one, which is refused: the run must end
};

// How one transfer ended, and what came with a complete answer.
struct DownloadResult {
    TransferEnd end = TransferEnd::failed;
    QString failure;       // empty when complete
    QString address = {};  // when not empty: the address the answer came from, begun earlier
    long status = 0;       // the HTTP status of a complete answer (its body is in the file)
    int retryAfter = -1;   // seconds the service asked to wait (Retry-After); -1: it did not ask
    bool noTile = false;   // the answer carried the provider's no-tile header
    // The answer as it was written, where the download keeps it, so that the file is not read back.
    std::optional<QByteArray> body = {};

    bool complete() const { return end == TransferEnd::complete; }
    static DownloadResult ended(TransferEnd end, QString failure) {
        DownloadResult result;
        result.end = end;
        result.failure = std::move(failure);
        return result;
    }
};

class UrlDownload;

// How a complete answer takes its file's name.
enum class Landing {
    // Written under a temporary name beside the file and renamed to it when complete: a transfer
    // that breaks off leaves an older file as it was.
    renamed,
    // Written straight into the file, created anew and removed unless the transfer completes: for
    // a side file that is itself only a stop on the way to a tile, which the answer then reaches
    // with one rename.
    direct,
};

// A transfer begun by UrlDownload::begin. It can only be moved: the one holder either hands it to
// finish() or drops it, which abandons the transfer (its file never appears). One that did not
// start says why. A transfer must not outlive the download that began it.
class Transfer {
public:
    Transfer() = default;
    // A transfer that could not start, with the reason; `unwritable` when its file could not be made.
    static Transfer refused(QString reason, bool unwritable = false) {
        Transfer transfer;
        transfer.failure_ = std::move(reason);
        transfer.unwritable_ = unwritable;
        return transfer;
    }
    Transfer(UrlDownload& owner, void* handle, QString file)
        : owner_(&owner), handle_(handle), file_(std::move(file)) {}
    Transfer(Transfer&& other) noexcept { *this = std::move(other); }
    Transfer& operator=(Transfer&& other) noexcept {
        if (this == &other) return *this;
        reset();
        owner_ = std::exchange(other.owner_, nullptr);
        handle_ = std::exchange(other.handle_, nullptr);
        file_ = std::move(other.file_);
        failure_ = std::move(other.failure_);
        unwritable_ = other.unwritable_;
        return *this;
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { reset(); }

    // Whether the transfer is in flight (begun, and neither finished nor abandoned).
    explicit operator bool() const { return owner_ != nullptr; }
    const QString& file() const { return file_; }
    // Why it could not start; empty for one that started.
    const QString& failure() const { return failure_; }
    bool unwritable() const { return unwritable_; }
    // Abandons the transfer in flight: no file is left.
    inline void reset();

    // For the download that began it: its own record of the transfer, taken out of the handle.
    void* release() {
        owner_ = nullptr;
        return std::exchange(handle_, nullptr);
    }
    void* handle() const { return handle_; }

private:
    UrlDownload* owner_ = nullptr;
    void* handle_ = nullptr;
    QString file_;
    QString failure_;
    bool unwritable_ = false;
};

// Downloads an address into a file and returns when the transfer has ended. A transfer that did
// not complete leaves no file behind.
//
// An implementation may also keep several transfers in flight: begin() starts one that goes on
// while later calls wait, finish() waits for it. The default has no such transfers.
class UrlDownload {
public:
    virtual ~UrlDownload() = default;
    virtual DownloadResult download(const QString& address, const QString& file,
                                    Landing landing = Landing::renamed) = 0;

    // Transfers that may be in flight at once; 1: only download(), one after the other.
    virtual int connections() const { return 1; }
    // Starts a transfer into `file`; one that cannot start says why.
    virtual Transfer begin(const QString& address, const QString& file, Landing landing = Landing::renamed) {
        (void)address;
        (void)file;
        (void)landing;
        return Transfer::refused(QStringLiteral("this download keeps no transfers in flight"));
    }
    // Waits for the transfer to end; like download() it leaves a file only when complete.
    virtual DownloadResult finish(Transfer&& transfer) {
        if (!transfer.failure().isEmpty()) {
            return DownloadResult::ended(transfer.unwritable() ? TransferEnd::unwritable : TransferEnd::failed,
                                         transfer.failure());
        }
        return DownloadResult::ended(TransferEnd::failed, QStringLiteral("the transfer was not begun"));
    }
    // While `cancelled` says so, a wait for a transfer ends within a moment (the implementation's
    // grace, well under a second) and the transfer with it (no file); an empty function: never.
    virtual void cancelWhen(std::function<bool()> cancelled) { (void)cancelled; }
    // Called during a wait each time a transfer in flight ends and every few milliseconds besides,
    // so that the caller can begin the next ones as soon as a connection is free or its pace lets
    // it (begin() works from it); an empty function: nothing is called.
    virtual void whileWaiting(std::function<void()> meanwhile) { (void)meanwhile; }

protected:
    friend class Transfer;
    // Stops a transfer in flight, given its own record; it leaves no file.
    virtual void abandon(void* handle) { (void)handle; }
};

inline void Transfer::reset() {
    if (owner_) owner_->abandon(release());
}

}  // namespace ts

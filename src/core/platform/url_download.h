#pragma once

#include <QString>
#include <functional>

namespace ts {

// How one transfer ended: complete, with the whole answer in the file, or not, with the reason.
struct DownloadResult {
    bool complete = false;
    QString failure;           // empty when complete
    bool unwritable = false;   // the file could not be written: the disk failed, not the service
    QString address = {};      // when not empty: the address the answer came from, begun earlier
    long status = 0;           // the HTTP status of a complete answer (its body is in the file)
    int retryAfter = -1;       // seconds the service asked to wait (Retry-After); -1: it did not ask
    bool cancelled = false;    // the run was cancelled while the transfer was in flight
    bool certificate = false;  // the server's certificate could not be verified: the run must end
    bool noTile = false;       // the answer carried the provider's no-tile header
};

// Downloads an address into a file and returns when the transfer has ended. A transfer that did
// not complete leaves no file behind.
//
// An implementation may also keep several transfers in flight: begin() starts one that goes on
// while later calls wait, finish() waits for it. The default has no such transfers.
class UrlDownload {
public:
    virtual ~UrlDownload() = default;
    virtual DownloadResult download(const QString& address, const QString& file) = 0;

    // Transfers that may be in flight at once; 1: only download(), one after the other.
    virtual int connections() const { return 1; }
    // Starts a transfer into `file`; false when it cannot start.
    virtual bool begin(const QString& address, const QString& file) {
        (void)address;
        (void)file;
        return false;
    }
    // Waits for the transfer begun into `file` to end; like download() it leaves a file only when
    // complete.
    virtual DownloadResult finish(const QString& file) {
        (void)file;
        return {false, QStringLiteral("no transfer was begun for this file")};
    }
    // Stops a begun transfer, finished or not; it leaves no file.
    virtual void abandon(const QString& file) { (void)file; }
    // Stops every begun transfer: a service that asks for a check would refuse them all.
    virtual void abandonAll() {}
    // While `cancelled` says so, a wait for a transfer ends within a moment (the implementation's
    // grace, well under a second) and the transfer with it (no file); an empty function: never.
    virtual void cancelWhen(std::function<bool()> cancelled) { (void)cancelled; }
    // The service refused a request (a check page): where requests are paced, later ones go slower.
    virtual void refused() {}
};

}  // namespace ts

#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "core/platform/url_download.h"
#include "core/tiles/request_pacer.h"

namespace ts {

// The transfers of one download run, and what the run learns of its service from them. The tile
// step in work downloads through it as through the downloader itself; besides, tiles after it are
// requested ahead into the very files their steps will download into, and the first download of
// such a file waits for that answer in place of a request of its own. A transfer lands in its file
// only when it is finished, so the visiting step is the one that takes and judges it; one that is
// dropped leaves nothing. It also keeps the last failure text of any transfer (or failing HTTP
// status, or answer that the fetch found wanting).
//
// Every request goes out at the run's pace (the pacer's: a 429, a 503 or a refusal slows it down):
// a request of the step in work waits for its turn through `wait`, which returns false when the
// run was cancelled meanwhile; a request ahead is not made before its turn. The busy answers to
// requests that went out before the last slow-down belong to its episode: they slow nothing down
// again, and their tiles are asked for again without another wait (Retry-After 0).
//
// Outside a run (one tile fetched on its own) it is the downloader itself, with no pace.
class ReadAhead : public UrlDownload {
public:
    using Wait = std::function<bool(std::chrono::milliseconds)>;
    explicit ReadAhead(UrlDownload& downloader, RequestPacer pacer = RequestPacer(0), Wait wait = {})
        : downloader_(downloader), pacer_(pacer), wait_(std::move(wait)) {}
    ~ReadAhead() override = default;
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    DownloadResult download(const QString& address, const QString& file, Landing landing = Landing::renamed) override;
    int connections() const override { return downloader_.connections(); }
    void whileWaiting(std::function<void()> meanwhile) override { downloader_.whileWaiting(std::move(meanwhile)); }

    // Drops every answer requested ahead, in flight or arrived; their side files go (a service
    // that asks for a human check would refuse them all).
    void abandonAll();
    // The service refused a request with a check page: the run goes slower from now on.
    void refused();
    // The fetch found an answer wanting (no whole picture, a refusal): the text the run names.
    void noteFailure(const QString& failure) { lastFailure_ = failure; }

    // Requests the tile of `file`, visited at `step`, ahead, landing as its step's download will
    // ask; false when that cannot start, or not yet at the run's pace.
    bool requestAhead(const QString& address, const QString& file, std::size_t step, Landing landing);
    bool requested(const QString& file) const;
    std::size_t ahead() const { return ahead_.size(); }
    // Drops what was requested for the steps before `step`: they did not take it.
    void dropBefore(std::size_t step);
    // How often everything ahead was dropped.
    int drops() const { return drops_; }

    const QString& lastFailure() const { return lastFailure_; }

private:
    struct Ahead {
        QString file;
        QString address;
        std::size_t step;
        RequestPacer::Clock::time_point sent;
        Transfer transfer;  // into the side file; dropped, it leaves nothing
    };

    DownloadResult noted(DownloadResult result, RequestPacer::Clock::time_point sent);
    void slowDown(RequestPacer::Clock::time_point now);

    UrlDownload& downloader_;
    RequestPacer pacer_;
    Wait wait_;
    std::deque<Ahead> ahead_;
    int drops_ = 0;
    QString lastFailure_;
    // When the run last slowed down: busy answers to requests sent before it add nothing to it.
    std::optional<RequestPacer::Clock::time_point> slowedDown_;
};

}  // namespace ts

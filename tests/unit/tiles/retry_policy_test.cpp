#include <gtest/gtest.h>

#include <vector>

#include "core/tiles/failure_streak.h"
#include "core/tiles/request_pacer.h"
#include "core/tiles/retry_policy.h"

namespace ts {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(RetryPolicy, TheStatusSaysNoTileLaterOrJudgeTheBody) {
    const struct {
        long status;
        StatusKind kind;
    } cases[] = {
        {0, StatusKind::answer},      {200, StatusKind::answer},    {203, StatusKind::answer},
        {204, StatusKind::noTile},    {404, StatusKind::noTile},    {410, StatusKind::noTile},
        {429, StatusKind::transient}, {500, StatusKind::transient}, {502, StatusKind::transient},
        {503, StatusKind::transient}, {599, StatusKind::transient}, {301, StatusKind::error},
        {400, StatusKind::error},     {403, StatusKind::error},     {418, StatusKind::error},
    };
    for (const auto& c : cases) EXPECT_EQ(statusKind(c.status), c.kind) << c.status;
    EXPECT_EQ(statusText(429), "HTTP 429 Too Many Requests");
    EXPECT_EQ(statusText(503), "HTTP 503 Service Unavailable");
    EXPECT_EQ(statusText(599), "HTTP 599");
}

TEST(RetryPolicy, WaitsDoubleWithJitterOrFollowTheServiceUpToTheLimitThenGiveUp) {
    NetLimits limits;  // 5 tries, 1 s first, Retry-After up to 10 minutes
    const struct {
        int failures;
        int retryAfter;
        double jitter;
        std::optional<milliseconds> wait;
    } cases[] = {
        {1, -1, 0.5, milliseconds(1000)},  // 1, 2, 4, 8 s in the middle of the spread
        {2, -1, 0.5, milliseconds(2000)}, {3, -1, 0.5, milliseconds(4000)},
        {4, -1, 0.5, milliseconds(8000)}, {5, -1, 0.5, std::nullopt},  // the fifth failure gives the tile up
        {1, -1, 0.0, milliseconds(750)},                               // the spread: three quarters to five quarters
        {1, -1, 1.0, milliseconds(1250)}, {4, -1, 0.0, milliseconds(6000)},
        {1, 0, 0.5, milliseconds(0)},  // Retry-After as the service says, without spread
        {2, 30, 0.9, seconds(30)},        {1, 3600, 0.5, seconds(600)},  // but never more than ten minutes
        {5, 30, 0.5, std::nullopt},                                      // and only while tries are left
    };
    for (const auto& c : cases) {
        EXPECT_EQ(retryDelay(limits, c.failures, c.retryAfter, c.jitter), c.wait)
            << c.failures << " failures, Retry-After " << c.retryAfter << ", jitter " << c.jitter;
    }
    // Short waits for tests and a provider's own limits.
    NetLimits quick;
    quick.firstRetry = milliseconds(10);
    quick.tries = 3;
    EXPECT_EQ(retryDelay(quick, 2, -1, 0.5), milliseconds(20));
    EXPECT_EQ(retryDelay(quick, 3, -1, 0.5), std::nullopt);
}

TEST(RequestPacer, SpacesRequestsAndSlowsDownAfterARefusal) {
    using Clock = RequestPacer::Clock;
    const Clock::time_point start{seconds(1000)};
    const auto at = [&](double s) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
    };
    const struct {
        const char* name;
        double rate;
        int refusals;
        int answers;  // good answers after the refusals
        double expectedRate;
        double gap;  // seconds from one request to the next; 0: at once
    } cases[] = {
        {"no limit", 0, 0, 0, 0, 0},
        {"8 a second", 8, 0, 0, 8, 0.125},
        {"halved", 8, 1, 0, 4, 0.25},
        {"halved twice", 8, 2, 0, 2, 0.5},
        {"no limit, refused", 0, 1, 0, RequestPacer::unlimitedAfterRefusal / 2,
         2 / RequestPacer::unlimitedAfterRefusal},
        {"at the slowest", 8, 20, 0, 0.25, 4},
        {"sped up again", 8, 2, RequestPacer::answersToSpeedUp, 4, 0.25},
        {"sped up from the slowest", 8, 20, RequestPacer::answersToSpeedUp, 0.5, 2},
        {"back to the configured", 8, 1, 3 * RequestPacer::answersToSpeedUp, 8, 0.125},
        {"no limit again", 0, 1, RequestPacer::answersToSpeedUp, 0, 0},
        {"too few answers", 8, 1, RequestPacer::answersToSpeedUp - 1, 4, 0.25},
    };
    for (const auto& c : cases) {
        RequestPacer pacer(c.rate, 0.25);
        EXPECT_EQ(pacer.next(), Clock::time_point{}) << c.name << ": the first request goes at once";
        for (int i = 0; i < c.refusals; ++i) pacer.refused();
        for (int i = 0; i < c.answers; ++i) pacer.answered();
        EXPECT_DOUBLE_EQ(pacer.rate(), c.expectedRate) << c.name;
        pacer.sent(at(0));
        const double gap = std::chrono::duration<double>(pacer.next() - start).count();
        if (c.gap == 0) {
            EXPECT_EQ(pacer.next(), Clock::time_point{}) << c.name;
        } else {
            EXPECT_NEAR(gap, c.gap, 1e-6) << c.name;
        }
        // A late request counts from when it went.
        pacer.sent(at(100));
        if (c.gap > 0) {
            EXPECT_NEAR(std::chrono::duration<double>(pacer.next() - at(100)).count(), c.gap, 1e-6) << c.name;
        }
    }
    // A pacer that never slows down.
    RequestPacer steady(8, 0);
    steady.refused();
    EXPECT_DOUBLE_EQ(steady.rate(), 8);
    // A request a little after its turn takes the turn's place: such delays do not add up.
    RequestPacer punctual(8, 0);
    punctual.sent(at(0));
    punctual.sent(at(0.130));
    EXPECT_NEAR(std::chrono::duration<double>(punctual.next() - start).count(), 0.25, 1e-6);
    // The slowest pace a run may take bounds the gap: a pace that is too slow cannot overflow it.
    RequestPacer crawling(1e-11, 0);
    crawling.sent(at(0));
    EXPECT_NEAR(std::chrono::duration<double>(crawling.next() - start).count(), 100, 1e-6);
}

// The tile steps' outcomes one after the other, with 3 failures or 4 refusals in a row to stop:
// the step at which the run stops (0: it does not) and why.
TEST(FailureStreak, ARowOfFailuresOrOfRefusalsStopsTheRunAnyOtherStepEndsIt) {
    using O = TileOutcome;
    using Stop = FailureStreak::Stop;
    const struct {
        const char* name;
        std::vector<TileOutcome> steps;
        int stopsAt;
        Stop why;
    } cases[] = {
        {"three failures", {O::usable, O::failed, O::failed, O::failed}, 4, Stop::failures},
        {"a tile between them", {O::failed, O::failed, O::usable, O::failed, O::failed}, 0, Stop::none},
        {"a missing tile between them", {O::failed, O::failed, O::missing, O::failed, O::failed}, 0, Stop::none},
        {"four refusals", {O::refused, O::refused, O::refused, O::refused}, 4, Stop::refusals},
        {"refusals broken by a tile", {O::refused, O::refused, O::refused, O::usable, O::refused}, 0, Stop::none},
        // A service that fails and refuses by turns keeps both rows going.
        {"failures among refusals",
         {O::refused, O::failed, O::refused, O::failed, O::refused, O::failed},
         6,
         Stop::failures},
        {"refusals among failures",
         {O::failed, O::refused, O::refused, O::failed, O::refused, O::refused},
         6,
         Stop::refusals},
    };
    for (const auto& c : cases) {
        FailureStreak streak(3, 4);
        int stoppedAt = 0;
        Stop why = Stop::none;
        for (std::size_t i = 0; i < c.steps.size() && stoppedAt == 0; ++i) {
            why = streak.add(c.steps[i]);
            if (why != Stop::none) stoppedAt = int(i) + 1;
        }
        EXPECT_EQ(stoppedAt, c.stopsAt) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
}

}  // namespace
}  // namespace ts

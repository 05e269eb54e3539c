#pragma once

#include <chrono>

namespace ts {

// A polite pace: about what one person panning a map page asks for, far below the limits services
// set, and an area of 1,000 tiles still comes in about two minutes.
inline constexpr int defaultTimeout = 60;
inline constexpr double defaultRate = 8;
inline constexpr int maxTimeout = 3600;
inline constexpr double maxRate = 1000;
// The slowest pace a run may be given (one request in 100 s): slower ones are refused rather
// than waited for.
inline constexpr double minRate = 0.01;
// The transfers a download run may keep in flight at most.
inline constexpr int maxConnections = 16;

// How a download run treats its tile service: the values a run takes at its start (maps.ini's
// TIMEOUT and RATE, the command line's --timeout and --rate; a provider may bring its own).
struct NetLimits {
    int timeout = defaultTimeout;  // seconds one transfer may take, connect and redirects included
    double rate = defaultRate;     // requests a second for the whole run, read-ahead included; 0: no limit
    int tries = 5;                 // requests of one tile when its service fails for a while
    std::chrono::milliseconds firstRetry{1000};   // the wait after the first failure; doubles after each
    std::chrono::seconds longestRetryAfter{600};  // the longest wait a service's Retry-After may ask for
    int failuresInARow = 5;                       // tiles the service failed one after the other stop the run
    int refusedInARow = 10;     // tiles the service refused one after the other (403, 401, a page, ...) stop the run
    double slowestRate = 0.25;  // requests a second a run slows down to at most after refusals; 0: never slows
};

}  // namespace ts

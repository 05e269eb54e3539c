#pragma once

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace imageconv {

// The number of threads worth starting: the machine's hardware threads, within 1..16.
inline int workerCount() {
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hardware), 1, 16);
}

// Splits the rows [0, rows) into `bands` consecutive bands of nearly equal height and runs
// work(band, first, last) for each, every band but the last on a thread of its own. An exception
// thrown by any band is passed on once all have ended.
template <class Work>
void parallelBands(int rows, int bands, Work work) {
    bands = std::clamp(bands, 1, std::max(rows, 1));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(bands));
    auto runBand = [&](int band) {
        const int first = static_cast<int>(static_cast<long long>(rows) * band / bands);
        const int last = static_cast<int>(static_cast<long long>(rows) * (band + 1) / bands);
        try {
            work(band, first, last);
        } catch (...) {
            failures[static_cast<std::size_t>(band)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    int started = 0;
    try {
        threads.reserve(static_cast<std::size_t>(bands - 1));
        for (; started + 1 < bands; ++started) threads.emplace_back(runBand, started);
    } catch (const std::exception&) {
        // No more threads to be had: the remaining bands run here.
    }
    for (int band = started; band < bands; ++band) runBand(band);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace imageconv

// Work of the engine spread over a few threads: the items 0 .. count - 1 cut
// into contiguous runs, one per thread, the first on the calling thread.
//
// Contract: the body is called once for every run, with the run's index; it
// must not throw (a body catches what its items throw and keeps it for the
// caller). A run whose thread cannot be made is done on the calling thread
// after the first. Every run has ended when RunAll returns. What the runs
// write must be theirs alone (disjoint slots of shared vectors); the caller
// reads it after RunAll.
// Not here: the order of anything the user sees. Notices stay with the
// caller, which shows them in item order after the runs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <boost/thread/thread.hpp>

namespace parallel_runs {

// Threads at most, and items at least for each thread: below that, making a
// thread costs more than its share of the work.
constexpr std::size_t kMostThreads = 4;
constexpr std::size_t kItemsPerThread = 2048;

// The number of runs for count items (at least 1).
inline std::size_t RunCount(std::size_t count)
{
    const std::size_t hardware = std::max(1U, boost::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({kMostThreads, hardware, count / kItemsPerThread}));
}

// The first item of run t of runs over count items (run t ends where run t + 1
// begins; RunBegin(runs, runs, count) is count).
inline std::size_t RunBegin(std::size_t t, std::size_t runs, std::size_t count) { return count * t / runs; }

// Calls body(t) for every t below runs: run 0 here, the others on threads.
template <typename Body>
void RunAll(std::size_t runs, const Body& body)
{
    std::vector<boost::thread> workers;
    std::vector<std::size_t> here{0};
    // The room first: nothing below throws once a thread runs.
    workers.reserve(runs);
    here.reserve(runs);
    for (std::size_t t = 1; t < runs; ++t) {
        try {
            workers.emplace_back([&body, t] { body(t); });
        } catch (...) {
            here.push_back(t);
        }
    }
    for (const std::size_t t : here)
        body(t);
    for (boost::thread& w : workers)
        w.join();
}

} // namespace parallel_runs

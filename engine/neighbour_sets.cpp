// FindNeighbourSets: the records' queries against the grid, in runs of the
// grid's cell order, one run per thread. See neighbour_sets.h.
#include "engine/neighbour_sets.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <utility>

#include <boost/thread/thread.hpp>

#include "engine/curve_sampling.h"
#include "engine/div_data.h"
#include "engine/grid_index.h"
#include "engine/result_codes.h"

namespace {

// Threads at most, and records at least for each thread: below that, making
// a thread costs more than its share of the queries.
constexpr unsigned kMostThreads = 4;
constexpr std::size_t kRecordsPerThread = 2048;

// What the threads share: the inputs, read only, and one slot per record,
// each written by the one thread that queries the record.
struct Search {
    const SampledCurveList& records;
    const CNeighbourGrid& grid;
    const std::vector<std::uint32_t>& rankOf;
    // Record r's samples start at points[firstSample[r]].
    const AcGePoint2d* points;
    std::vector<std::size_t> firstSample;
    // The records in the order of the cells of their first samples.
    std::vector<std::uint32_t> visit;
    // Where record r's set lies: in the found list of run runOf[r], from
    // foundAt[r], foundCount[r] ranks.
    std::vector<std::uint32_t> runOf;
    std::vector<std::size_t> foundAt;
    std::vector<std::uint32_t> foundCount;
    // Raised by a run that met a cancel or failed: the others stop too.
    std::atomic<bool> stop{false};
};

// One thread's share of the records: visit[begin] to visit[end - 1].
struct Run {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::vector<std::uint32_t> found;
    bool cancelled = false;
    std::exception_ptr failure;
};

void QueryRun(Search& search, Run& run, std::uint32_t runIndex)
{
    try {
        const CNeighbourGrid::Entry* entries = search.grid.Entries();
        // For each rank, the last record that found its curve.
        std::vector<std::uint32_t> seenBy(search.records.size(), std::numeric_limits<std::uint32_t>::max());
        std::vector<CNeighbourGrid::Stretch> stretches;
        for (std::size_t v = run.begin; v < run.end; ++v) {
            const std::uint32_t r = search.visit[v];
            const CSampledCurve& record = search.records[r];
            const std::uint32_t mark = r;
            seenBy[search.rankOf[r]] = mark;
            // All the stretches of the record first, then their entries:
            // the loads of one record overlap instead of waiting in turn.
            const double radius = record.Radius;
            const AcGePoint2d* queries = search.points + search.firstSample[r];
            stretches.clear();
            for (std::size_t k = 0; k < record.Samples.size(); ++k)
                search.grid.AppendStretches(queries[k], radius, static_cast<std::uint32_t>(k), stretches);
            search.grid.PrefetchStretches(stretches);
            const std::size_t at = run.found.size();
            for (const CNeighbourGrid::Stretch& s : stretches) {
                const AcGePoint2d q = queries[s.query];
                for (std::uint32_t j = s.begin; j < s.end; ++j) {
                    const CNeighbourGrid::Entry& p = entries[j];
                    if (seenBy[p.tag] == mark)
                        continue;
                    const double dx = p.x - q.x;
                    const double dy = p.y - q.y;
                    if (WithinRadius(dx * dx + dy * dy, radius)) {
                        seenBy[p.tag] = mark;
                        run.found.push_back(p.tag);
                    }
                }
            }
            std::sort(run.found.begin() + static_cast<std::ptrdiff_t>(at), run.found.end());
            search.runOf[r] = runIndex;
            search.foundAt[r] = at;
            search.foundCount[r] = static_cast<std::uint32_t>(run.found.size() - at);
            // The checkpoint after each record's query.
            if (AbortRequested.load()) {
                run.cancelled = true;
                search.stop = true;
            }
            if (search.stop.load())
                return;
        }
    } catch (...) {
        run.failure = std::current_exception();
        search.stop = true;
    }
}

std::size_t ThreadCount(std::size_t records)
{
    const std::size_t hardware = std::max(1U, boost::thread::hardware_concurrency());
    return std::max<std::size_t>(1, std::min({std::size_t{kMostThreads}, hardware, records / kRecordsPerThread}));
}

} // namespace

void FindNeighbourSets(const SampledCurveList& records, const std::vector<AcGePoint2d>& points,
                       const CNeighbourGrid& grid, const std::vector<std::uint32_t>& rankOf, NeighbourSets& sets)
{
    const std::size_t count = records.size();
    Search search{records, grid, rankOf, points.data(), std::vector<std::size_t>(count + 1, 0), {}, {}, {}, {}};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> byCell(count);
    for (std::size_t r = 0; r < count; ++r) {
        search.firstSample[r + 1] = search.firstSample[r] + records[r].Samples.size();
        const std::uint32_t cell = records[r].Samples.empty() ? 0 : grid.CellOf(points[search.firstSample[r]]);
        byCell[r] = {cell, static_cast<std::uint32_t>(r)};
    }
    std::sort(byCell.begin(), byCell.end());
    search.visit.reserve(count);
    for (const auto& c : byCell)
        search.visit.push_back(c.second);
    search.runOf.assign(count, 0);
    search.foundAt.assign(count, 0);
    search.foundCount.assign(count, 0);

    const std::size_t threads = ThreadCount(count);
    std::vector<Run> runs(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        runs[t].begin = count * t / threads;
        runs[t].end = count * (t + 1) / threads;
    }
    // Runs 1 on in threads of their own, run 0 here; a run whose thread
    // cannot be made is done here as well, after run 0.
    std::vector<boost::thread> workers;
    std::vector<std::size_t> here{0};
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(QueryRun, std::ref(search), std::ref(runs[t]), static_cast<std::uint32_t>(t));
        } catch (...) {
            here.push_back(t);
        }
    }
    for (const std::size_t t : here)
        QueryRun(search, runs[t], static_cast<std::uint32_t>(t));
    for (boost::thread& w : workers)
        w.join();

    for (const Run& run : runs)
        if (run.failure)
            std::rethrow_exception(run.failure);
    for (const Run& run : runs)
        if (run.cancelled)
            throw BreakAbortCode;

    sets.ranks.clear();
    sets.start.assign(1, 0);
    std::size_t total = 0;
    for (const Run& run : runs)
        total += run.found.size();
    sets.ranks.reserve(total);
    sets.start.reserve(count + 1);
    for (std::size_t r = 0; r < count; ++r) {
        const std::vector<std::uint32_t>& found = runs[search.runOf[r]].found;
        const auto from = found.begin() + static_cast<std::ptrdiff_t>(search.foundAt[r]);
        sets.ranks.insert(sets.ranks.end(), from, from + search.foundCount[r]);
        sets.start.push_back(sets.ranks.size());
    }
}

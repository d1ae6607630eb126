// One point per meeting: whether a new point lies near one of the points
// kept so far. The first few kept points are scanned; past them they are
// looked up in a hash of square cells 16 tol wide each way, so that a
// path crossing another at many points costs O(n) rather than O(n^2), in
// any direction.
//
// Exact: near(k) must imply |x - x(k)| <= tol and |y - y(k)| <= tol (true of
// any Euclidean distance <= tol, in 2D or 3D); the cells looked up cover
// twice that, so that no rounding drops a candidate, and near decides. The
// kept points are the caller's, indexed 0, 1, ... in the order kept; they
// are taken into the lookup as they are met. One list of kept points at a
// time: start() begins the next one, and an object may be reused (its
// memory stays, so a thread that keeps one finds it faulted in already).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

namespace hostgeom {

class NearKept {
public:
    // Begins a new list of kept points, of about expected points at most (a
    // hint: the lookup is made that large at once rather than grown, and
    // grows past it all the same). Costs nothing until a list is long
    // enough to be hashed.
    void start(std::size_t expected)
    {
        expected_ = expected;
        sized_ = false;
    }

    // Whether one of the count points kept so far is near (near(k) for kept
    // point k); (x, y) is the new point, xyOf(k) a kept one as a pair.
    template <typename XY, typename Near>
    bool any(std::size_t count, double x, double y, double tol, XY xyOf, Near near)
    {
        const double cell = 16.0 * tol;
        // Cells are numbered in 64 bits: far beyond, every point is scanned.
        const bool hashed = count > kScanLimit && count < kNone && cell > 0.0 && std::fabs(x / cell) < kFarCell &&
                            std::fabs(y / cell) < kFarCell;
        if (!hashed) {
            for (std::size_t k = 0; k < count; ++k)
                if (near(k))
                    return true;
            return false;
        }
        if (!sized_ || count * kBucketsPerPoint > head_.size()) {
            // At least twice the buckets, all kept points again; at first as
            // many as the expected points need.
            std::size_t buckets = sized_ ? head_.size() * 2 : 1024;
            while (buckets < std::max(count, expected_) * kBucketsPerPoint)
                buckets *= 2;
            head_.assign(buckets, kNone);
            used_.assign(head_.size() / 64, 0);
            next_.clear();
            next_.reserve(std::max(count, expected_));
            sized_ = true;
        }
        for (std::size_t k = next_.size(); k < count; ++k) {
            const std::pair<double, double> p = xyOf(k);
            const std::size_t b = bucket(cellOf(p.first, cell), cellOf(p.second, cell));
            next_.push_back(Entry{p.first, p.second, head_[b]});
            head_[b] = static_cast<std::uint32_t>(k);
            used_[b / 64] |= std::uint64_t(1) << (b % 64);
        }
        bool found = false;
        eachCell(x, y, tol, [&](std::size_t b) {
            // Most buckets are empty: their bits, which stay in the cache,
            // spare a look at the table.
            if (found || (used_[b / 64] >> (b % 64) & 1) == 0)
                return;
            for (std::uint32_t k = head_[b]; k != kNone && !found; k = next_[k].next)
                found = std::fabs(next_[k].x - x) <= 2.0 * tol && std::fabs(next_[k].y - y) <= 2.0 * tol && near(k);
        });
        return found;
    }

    // A hint, before the look for point i of n that a caller will look up in
    // turn (xyOf(j) gives point j as a pair): the table is fetched for a
    // point some points ahead, and the kept points its buckets lead to for
    // one fewer ahead, so that a look rarely waits for memory. Past a few
    // hundred thousand points the table no longer stays in the cache, and
    // such waits cost more than all the rest of each look.
    template <typename XY>
    void prefetchAhead(std::size_t i, std::size_t n, double tol, XY xyOf) const
    {
        if (!sized_)
            return;
        if (i + 2 * kAhead < n) {
            const std::pair<double, double> p = xyOf(i + 2 * kAhead);
            eachCell(p.first, p.second, tol, [&](std::size_t b) { fetch(&head_[b]); });
        }
        if (i + kAhead < n) {
            const std::pair<double, double> p = xyOf(i + kAhead);
            eachCell(p.first, p.second, tol, [&](std::size_t b) {
                if ((used_[b / 64] >> (b % 64) & 1) != 0 && head_[b] < next_.size())
                    fetch(&next_[head_[b]]);
            });
        }
    }

private:
    // Into the cache, without waiting. The compiler's own prefetch built-in
    // is dropped wherever it stands under a condition (as having no
    // effect), so on x86 the instruction is written out.
    static void fetch(const void* p)
    {
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
        __builtin_prefetch(p);
#endif
    }

    // Calls visit(b) for the bucket of each cell within 2 tol of (x, y): one
    // or two cells each way, as a cell is 16 tol wide; none for a point too
    // far out to number its cells. The cells are counted in whole numbers,
    // so that even where a double no longer holds every whole number the
    // count ends.
    template <typename Visit>
    void eachCell(double x, double y, double tol, Visit visit) const
    {
        const double cell = 16.0 * tol;
        if (!(cell > 0.0 && std::fabs(x / cell) < kFarCell && std::fabs(y / cell) < kFarCell))
            return;
        const std::int64_t x0 = cellOf(x - 2.0 * tol, cell), x1 = cellOf(x + 2.0 * tol, cell);
        const std::int64_t y0 = cellOf(y - 2.0 * tol, cell), y1 = cellOf(y + 2.0 * tol, cell);
        for (std::int64_t cx = x0; cx <= x1; ++cx)
            for (std::int64_t cy = y0; cy <= y1; ++cy)
                visit(bucket(cx, cy));
    }

    // The cell of a coordinate, numbered; 0 for one too far out to number
    // (or not a number): no point it could be near is looked up by cell.
    static std::int64_t cellOf(double v, double cell)
    {
        const double c = std::floor(v / cell);
        return std::fabs(c) < 2.0 * kFarCell ? static_cast<std::int64_t>(c) : 0;
    }

    // The bucket of a cell; cells may share one (near decides).
    std::size_t bucket(std::int64_t cx, std::int64_t cy) const
    {
        const std::uint64_t h = (static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull) ^
                                (static_cast<std::uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full);
        return static_cast<std::size_t>((h ^ (h >> 29)) & (head_.size() - 1));
    }

    static constexpr std::size_t kScanLimit = 16;
    // How many points ahead prefetchAhead fetches the kept points.
    static constexpr std::size_t kAhead = 8;
    static constexpr double kFarCell = 4.0e18;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Buckets per kept point: most looks find an empty bucket by its bit.
    static constexpr std::size_t kBucketsPerPoint = 2;
    std::vector<std::uint32_t> head_; // a power of two of buckets: first kept point of each
    std::vector<std::uint64_t> used_; // a bit per bucket: not empty
    struct Entry {
        double x, y;      // the kept point
        std::uint32_t next; // the next kept point in its bucket
    };
    std::vector<Entry> next_; // per kept point
    std::size_t expected_ = 0;
    bool sized_ = false; // head_ and used_ are this list's
};

} // namespace hostgeom

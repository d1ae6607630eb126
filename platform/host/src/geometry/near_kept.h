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
// are taken into the lookup as they are met. One object per list of kept
// points.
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
        if (count * kBucketsPerPoint > head_.size()) {
            // At least twice the buckets, all kept points again.
            std::size_t buckets = std::max<std::size_t>(1024, head_.size() * 2);
            while (buckets < count * kBucketsPerPoint)
                buckets *= 2;
            head_.assign(buckets, kNone);
            used_.assign(head_.size() / 64, 0);
            next_.clear();
        }
        for (std::size_t k = next_.size(); k < count; ++k) {
            const std::pair<double, double> p = xyOf(k);
            const std::size_t b = bucket(std::floor(p.first / cell), std::floor(p.second / cell));
            next_.push_back(Entry{p.first, p.second, head_[b]});
            head_[b] = static_cast<std::uint32_t>(k);
            used_[b / 64] |= std::uint64_t(1) << (b % 64);
        }
        const double x0 = std::floor((x - 2.0 * tol) / cell), x1 = std::floor((x + 2.0 * tol) / cell);
        const double y0 = std::floor((y - 2.0 * tol) / cell), y1 = std::floor((y + 2.0 * tol) / cell);
        for (double cx = x0; cx <= x1; cx += 1.0)
            for (double cy = y0; cy <= y1; cy += 1.0) {
                // Most buckets are empty: their bits, which stay in the
                // cache, spare a look at the table.
                const std::size_t b = bucket(cx, cy);
                if ((used_[b / 64] >> (b % 64) & 1) == 0)
                    continue;
                for (std::uint32_t k = head_[b]; k != kNone; k = next_[k].next)
                    if (std::fabs(next_[k].x - x) <= 2.0 * tol && std::fabs(next_[k].y - y) <= 2.0 * tol &&
                        near(k))
                        return true;
            }
        return false;
    }

private:
    // The bucket of a cell; cells may share one (near decides). A kept
    // point too far out to number (or not a number) goes to bucket 0: no
    // point it could be near is looked up by cell.
    std::size_t bucket(double cx, double cy) const
    {
        const bool numbered = std::fabs(cx) < 2.0 * kFarCell && std::fabs(cy) < 2.0 * kFarCell;
        const auto ix = numbered ? static_cast<std::uint64_t>(static_cast<std::int64_t>(cx)) : 0u;
        const auto iy = numbered ? static_cast<std::uint64_t>(static_cast<std::int64_t>(cy)) : 0u;
        const std::uint64_t h = (ix * 0x9E3779B97F4A7C15ull) ^ (iy * 0xC2B2AE3D27D4EB4Full);
        return static_cast<std::size_t>((h ^ (h >> 29)) & (head_.size() - 1));
    }

    static constexpr std::size_t kScanLimit = 16;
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
};

} // namespace hostgeom

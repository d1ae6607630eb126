// The lookup of repeated points against a plain scan of every kept point:
// on each list of points it keeps exactly the points the scan keeps, also
// when one object is reused list after list, when a list outgrows the size
// it was told to expect, at survey-size coordinates, and with points too far
// out (or not numbers) to be put in cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "geometry/near_kept.h"
#include "geometry/vec2.h"

namespace {

using hostgeom::NearKept;
using hostgeom::V2;

// Indexes of the points kept, each kept unless it lies within tol of a
// point kept before it.
std::vector<size_t> KeptByScan(const std::vector<V2>& points, double tol)
{
    std::vector<size_t> kept;
    for (size_t i = 0; i < points.size(); ++i) {
        bool repeat = false;
        for (size_t k : kept)
            repeat = repeat || hostgeom::dist(points[k], points[i]) <= tol;
        if (!repeat)
            kept.push_back(i);
    }
    return kept;
}

// The same through the lookup, told of each point ahead as its callers do.
std::vector<size_t> KeptByLookup(NearKept& lookup, const std::vector<V2>& points, double tol, size_t expected)
{
    std::vector<size_t> kept;
    lookup.start(expected);
    auto xyOf = [&](size_t j) { return std::make_pair(points[j].x, points[j].y); };
    for (size_t i = 0; i < points.size(); ++i) {
        lookup.prefetchAhead(i, points.size(), tol, xyOf);
        const V2 p = points[i];
        const bool repeat = lookup.any(
            kept.size(), p.x, p.y, tol, [&](size_t k) { return xyOf(kept[k]); },
            [&](size_t k) { return hostgeom::dist(points[kept[k]], p) <= tol; });
        if (!repeat)
            kept.push_back(i);
    }
    return kept;
}

struct Case {
    const char* name;
    size_t count;     // points
    double origin;    // where the points lie, both ways
    double tol;
    double expectedOf; // the size the lookup is told to expect, per point
    bool farPoints;   // some points beyond any cell, or not numbers
};

// Points in clusters a few tol wide, so that many are within tol of one
// kept before and many only just beyond it; each list's clusters lie on a
// line in a random direction.
std::vector<V2> Clustered(const Case& c, std::mt19937_64& rng)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0), jitter(-1.5, 1.5);
    const double angle = 6.283185307179586 * unit(rng);
    std::vector<V2> points;
    while (points.size() < c.count) {
        const double along = c.tol * 40.0 * double(points.size() / 4);
        const V2 centre{c.origin + along * std::cos(angle), c.origin + along * std::sin(angle)};
        for (int k = 0; k < 4 && points.size() < c.count; ++k)
            points.push_back({centre.x + c.tol * jitter(rng), centre.y + c.tol * jitter(rng)});
        if (c.farPoints && points.size() % 97 == 0)
            points.push_back(points.size() % 2 == 0 ? V2{1e300, c.origin}
                                                    : V2{std::numeric_limits<double>::quiet_NaN(), c.origin});
    }
    return points;
}

TEST(NearKept, KeepsWhatAScanOfEveryKeptPointKeeps)
{
    const Case cases[] = {
        {"few points, scanned", 12, 0.0, 1e-3, 1.0, false},
        {"many points, told their number", 3000, 0.0, 1e-3, 1.0, false},
        {"many points, told nothing", 3000, -50.0, 1e-3, 0.0, false},
        {"told too few: the table grows", 5000, 10.0, 1e-3, 0.05, false},
        {"told far too many", 200, 0.0, 1e-3, 50.0, false},
        {"survey-size coordinates", 3000, 2.6e6, 2.6e-7, 1.0, false},
        {"points beyond any cell or not numbers", 2000, 0.0, 1e-3, 1.0, true},
        {"again few, after long lists", 30, 5.0, 1e-3, 1.0, false},
    };
    std::mt19937_64 rng(14);
    NearKept reused; // one object for every list, as a thread keeps one
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::vector<V2> points = Clustered(c, rng);
            const std::vector<size_t> want = KeptByScan(points, c.tol);
            ASSERT_LT(want.size(), points.size()); // some repeats
            const size_t expected = size_t(c.expectedOf * double(points.size()));
            EXPECT_EQ(KeptByLookup(reused, points, c.tol, expected), want) << "reused, round " << round;
            NearKept fresh;
            EXPECT_EQ(KeptByLookup(fresh, points, c.tol, expected), want) << "fresh, round " << round;
        }
}

} // namespace

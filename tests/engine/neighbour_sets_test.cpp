// The set search of the neighbour phase on groups large enough for its
// threads: every record's set as a sweep over the points by x finds it with
// the ring walk's distance test, in ascending rank, whatever the ranks; and
// a cancel raised before the search ends it with the abort code.
#include "engine/neighbour_sets.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/curve_sampling.h"
#include "engine/div_data.h"
#include "engine/grid_index.h"
#include "engine/result_codes.h"

namespace {

// Short sampled segments at random in a square, each record's radius about
// its sample spacing: a few neighbours each. The ranks are a shuffle of the
// record numbers, as the id order of a group in pending order is.
struct Group {
    SampledCurveList records;
    std::vector<AcGePoint2d> points;
    std::vector<std::uint32_t> rankOf;
    std::vector<std::uint32_t> tags;

    Group(std::size_t count, double side, std::uint64_t seed)
    {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> at(0.0, side);
        std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
        std::uniform_real_distribution<double> spread(0.9, 1.1);
        rankOf.resize(count);
        std::iota(rankOf.begin(), rankOf.end(), 0U);
        std::shuffle(rankOf.begin(), rankOf.end(), rng);
        records.resize(count);
        for (std::size_t r = 0; r < count; ++r) {
            const double x = at(rng), y = at(rng), a = angle(rng);
            const double step = spread(rng);
            for (int k = 0; k < 6; ++k) {
                records[r].Samples.emplace_back(x + k * step * std::cos(a), y + k * step * std::sin(a), 0.0);
                points.emplace_back(records[r].Samples.back().x, records[r].Samples.back().y);
                tags.push_back(rankOf[r]);
            }
            records[r].Radius = 0.5 * 1.45 * step;
        }
    }
};

// Each record's set by a sweep: the points sorted by x, and for each sample
// every point whose x lies within the radius, tested as the ring walk tests;
// the record's own curve is no neighbour of its own.
NeighbourSets Sweep(const Group& g)
{
    std::vector<std::size_t> byX(g.points.size());
    std::iota(byX.begin(), byX.end(), std::size_t{0});
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return g.points[a].x < g.points[b].x; });
    NeighbourSets sets;
    sets.start.assign(1, 0);
    std::size_t first = 0;
    for (std::size_t r = 0; r < g.records.size(); ++r) {
        const double radius = g.records[r].Radius;
        std::vector<std::uint32_t> found;
        for (std::size_t k = 0; k < g.records[r].Samples.size(); ++k) {
            const AcGePoint2d q = g.points[first + k];
            auto it = std::lower_bound(byX.begin(), byX.end(), q.x - 2.0 * radius,
                                       [&](std::size_t p, double x) { return g.points[p].x < x; });
            for (; it != byX.end() && g.points[*it].x <= q.x + 2.0 * radius; ++it) {
                const double dx = g.points[*it].x - q.x;
                const double dy = g.points[*it].y - q.y;
                if (g.tags[*it] != g.rankOf[r] && WithinRadius(dx * dx + dy * dy, radius))
                    found.push_back(g.tags[*it]);
            }
        }
        first += g.records[r].Samples.size();
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        sets.ranks.insert(sets.ranks.end(), found.begin(), found.end());
        sets.start.push_back(sets.ranks.size());
    }
    return sets;
}

std::vector<std::uint32_t> SetOf(const NeighbourSets& sets, std::size_t r)
{
    return std::vector<std::uint32_t>(sets.ranks.begin() + static_cast<std::ptrdiff_t>(sets.start[r]),
                                      sets.ranks.begin() + static_cast<std::ptrdiff_t>(sets.start[r + 1]));
}

class NeighbourSetsTest : public ::testing::Test {
protected:
    void SetUp() override { AbortRequested = false; }
    void TearDown() override { AbortRequested = false; }
};

TEST_F(NeighbourSetsTest, EveryRecordGetsTheSetOfASweepOnOneThreadOrSeveral)
{
    struct Case {
        const char* name;
        std::size_t records;
        double side;
    };
    // Sizes below, at and well above what a second thread needs.
    const Case cases[] = {
        {"one thread", 900, 60.0},
        {"two threads at least", 4200, 130.0},
        {"four threads at most", 9000, 190.0},
    };
    for (const Case& c : cases) {
        const Group g(c.records, c.side, c.records);
        const CNeighbourGrid grid(g.points, g.tags, 0.5 * 0.5 * 1.45);
        NeighbourSets sets;
        FindNeighbourSets(g.records, g.points, grid, g.rankOf, sets);
        const NeighbourSets expected = Sweep(g);
        ASSERT_EQ(sets.start.size(), c.records + 1) << c.name;
        std::size_t differing = 0;
        std::size_t withOthers = 0;
        for (std::size_t r = 0; r < c.records; ++r) {
            if (SetOf(sets, r) != SetOf(expected, r) && ++differing <= 3)
                ADD_FAILURE() << c.name << ": record " << r;
            withOthers += SetOf(expected, r).empty() ? 0 : 1;
        }
        EXPECT_EQ(differing, 0u) << c.name;
        // Most records meet another one: the sets are not trivially their own.
        EXPECT_GT(withOthers, c.records / 2) << c.name;
    }
}

TEST_F(NeighbourSetsTest, ACancelRaisedBeforeTheSearchEndsItWithTheAbortCode)
{
    for (const std::size_t count : {900u, 9000u}) {
        const Group g(count, 190.0, 7);
        const CNeighbourGrid grid(g.points, g.tags, 0.5 * 0.5 * 1.45);
        NeighbourSets sets;
        AbortRequested = true;
        int code = ResultOk;
        try {
            FindNeighbourSets(g.records, g.points, grid, g.rankOf, sets);
        } catch (int thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, BreakAbortCode) << count << " records";
    }
}

} // namespace

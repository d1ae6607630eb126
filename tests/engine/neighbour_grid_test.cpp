// The neighbour grid: its stretches hold every point within the radius (as
// the ring walk's distance test decides it) and no point twice, whatever the
// extent: a uniform square, a long strip, a cluster with a stray point far
// away, coincident points, coordinates of survey size and far beyond.
#include "engine/neighbour_grid.h"

#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/grid_index.h"

namespace {

using Points = std::vector<AcGePoint2d>;

// Every query of the case against the brute force over all points.
void CheckAgainstBruteForce(const std::string& name, const Points& points, double cellFloor,
                            const std::vector<double>& radii, std::size_t minGrids = 1)
{
    std::vector<std::uint32_t> tags(points.size());
    for (std::size_t k = 0; k < tags.size(); ++k)
        tags[k] = static_cast<std::uint32_t>(k);
    const CNeighbourGrid grid(points, tags, cellFloor);
    EXPECT_GE(grid.GridCount(), minGrids) << name;
    std::vector<CNeighbourGrid::Stretch> stretches;
    for (std::size_t q = 0; q < points.size(); q += 3) {
        // The case's radii, and one that reaches another point exactly.
        std::vector<double> rs = radii;
        const AcGePoint2d& other = points[(q * 7 + 1) % points.size()];
        const double dx = other.x - points[q].x;
        const double dy = other.y - points[q].y;
        if (dx * dx + dy * dy > 0.0)
            rs.push_back(std::sqrt(dx * dx + dy * dy));
        for (const double r : rs) {
            stretches.clear();
            grid.AppendStretches(points[q], r, 0, stretches);
            std::multiset<std::uint32_t> candidates;
            for (const CNeighbourGrid::Stretch& s : stretches)
                for (std::uint32_t j = s.begin; j < s.end; ++j)
                    candidates.insert(grid.Entries()[j].tag);
            for (std::size_t j = 0; j < points.size(); ++j) {
                const double ex = points[j].x - points[q].x;
                const double ey = points[j].y - points[q].y;
                if (WithinRadius(ex * ex + ey * ey, r)) {
                    ASSERT_EQ(candidates.count(static_cast<std::uint32_t>(j)), 1u)
                        << name << ": query " << q << " radius " << r << " point " << j;
                }
            }
            for (const std::uint32_t c : candidates)
                ASSERT_EQ(candidates.count(c), 1u) << name << ": point " << c << " twice";
        }
    }
}

TEST(NeighbourGridTest, FindsEveryPointWithinTheRadiusOnEveryShapeOfDrawing)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto uniform = [&](std::size_t n, double w, double h, double x0 = 0.0, double y0 = 0.0) {
        Points p(n);
        for (AcGePoint2d& v : p)
            v = AcGePoint2d(x0 + w * unit(rng), y0 + h * unit(rng));
        return p;
    };
    CheckAgainstBruteForce("square", uniform(1500, 100, 100), 1.0, {0.5, 2.0, 7.5});
    CheckAgainstBruteForce("strip", uniform(1500, 10000, 3), 1.0, {0.5, 2.0, 40.0});

    // A cluster and a stray pair far away: the cluster's cell gets a grid.
    Points stray = uniform(1500, 50, 50);
    stray.emplace_back(1e8, 1e8);
    stray.emplace_back(1e8 + 1.0, 1e8);
    CheckAgainstBruteForce("cluster and stray", stray, 0.5, {0.3, 1.5, 2.0e8}, 2);

    // Points on cell borders and piled on a few spots.
    Points piled;
    for (int k = 0; k < 900; ++k)
        piled.emplace_back(static_cast<double>(k % 7), static_cast<double>((k / 7) % 5));
    CheckAgainstBruteForce("coincident", piled, 0.5, {0.5, 1.0, 1.5});

    // Survey coordinates, and magnitudes far beyond where differences round
    // away whole cells.
    CheckAgainstBruteForce("survey", uniform(900, 300, 300, 2.6e6, 1.1e6), 1.0, {0.7, 3.0});
    CheckAgainstBruteForce("huge", uniform(600, 5e37, 5e37, 1e38, -3e38), 1e35, {1e35, 3e36});
}

TEST(NeighbourGridTest, PointsThatAreNotFiniteAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Points points{{0, 0}, {nan, 0}, {1, inf}, {0.5, 0}};
    const CNeighbourGrid grid(points, {0, 1, 2, 3}, 0.5);
    std::vector<CNeighbourGrid::Stretch> stretches;
    grid.AppendStretches(AcGePoint2d(0, 0), inf, 0, stretches);
    std::set<std::uint32_t> tags;
    for (const CNeighbourGrid::Stretch& s : stretches)
        for (std::uint32_t j = s.begin; j < s.end; ++j)
            tags.insert(grid.Entries()[j].tag);
    EXPECT_EQ(tags, (std::set<std::uint32_t>{0, 3}));
}

} // namespace

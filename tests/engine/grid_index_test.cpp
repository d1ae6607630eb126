// The grid point index: its layout on small point sets, the exact hit lists of
// the ring walk (repeats included), its notices, and a brute-force check on
// random points.
#include "engine/grid_index.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/result_codes.h"
#include "host/test_host.h"

namespace {

using Points = std::vector<AcGePoint2d>;

class GridIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
#ifdef _WIN32
        // Real message boxes: closed (and recorded) as soon as they appear.
        TestHost::startClosingMessageBoxes(std::chrono::milliseconds(0));
#endif
    }
#ifdef _WIN32
    void TearDown() override { TestHost::stopClosingMessageBoxes(); }
#endif

    // The walk itself, cell by cell: the own cell, then rings 1 to L.
    static HitList Walk(const CDividedIndex& grid, std::int64_t i, double r)
    {
        const std::int64_t c = grid.CellOf((*grid.QueryPoints)[static_cast<std::size_t>(i)]);
        std::int64_t L = 1;
        if (r >= grid.CellSize) {
            const std::int64_t K = std::min(grid.Divisions, static_cast<std::int64_t>(r / grid.CellSize));
            L = static_cast<std::int64_t>(static_cast<double>(K + 1) * 1.42 + 1.0);
        }
        HitList hits;
        grid.QueryCell(c, i, r, hits);
        for (std::int64_t k = 1; k <= L; ++k)
            grid.QueryRing(k, c, i, hits, r);
        return hits;
    }

    // Queries indexed point i of the grid (query points = the indexed points).
    HitList Query(CDividedIndex& grid, const Points& points, std::int64_t i, double r)
    {
        grid.QueryPoints = &points;
        HitList hits;
        grid.QueryPoint(i, r, hits);
        return hits;
    }
};

TEST_F(GridIndexTest, OnePointFormsOneCellAndRingsWrapOntoIt)
{
    Points points{{5.0, 7.0}};
    CDividedIndex grid(&points);
    EXPECT_EQ(grid.Origin, AcGePoint2d(5.0, 7.0));
    EXPECT_EQ(grid.DividedIndexX, 1);
    EXPECT_EQ(grid.DividedIndexY, 1);
    EXPECT_EQ(grid.Divisions, 1);
    EXPECT_EQ(grid.CellCount, 1);
    EXPECT_DOUBLE_EQ(grid.CellSize, 1.0);
    EXPECT_EQ(grid.CellStart, (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(grid.PointOrder, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(points[0], AcGePoint2d(0.0, 0.0));

    // Own cell, then ring 1, whose positions -2, 0, -1, 1, 0, 2, -1, 1 reach cell 0 twice.
    EXPECT_EQ(Query(grid, points, 0, 0.5), (HitList{0, 0, 0}));
    // Radius 1.0 = CellSize: K = 1, rings 1 to 3.
    EXPECT_EQ(Query(grid, points, 0, 1.0), (HitList(7, 0)));
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(GridIndexTest, FourCornersGiveTheExactHitListsOfTheRingWalk)
{
    Points points{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    CDividedIndex grid(&points);
    EXPECT_EQ(grid.DividedIndexX, 10);
    EXPECT_EQ(grid.DividedIndexY, 10);
    EXPECT_EQ(grid.Divisions, 2);
    EXPECT_DOUBLE_EQ(grid.CellSize, 5.0);
    EXPECT_EQ(grid.CellOf(points[0]), 0);
    EXPECT_EQ(grid.CellOf(points[1]), 2);
    EXPECT_EQ(grid.CellOf(points[2]), 1);
    EXPECT_EQ(grid.CellOf(points[3]), 3);
    EXPECT_EQ(grid.CellStart, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(grid.PointOrder, (std::vector<std::int64_t>{0, 2, 1, 3}));

    struct Case {
        double radius;
        HitList hits;
    };
    const Case cases[] = {
        {4.0, {0}},        // below CellSize: ring 1 only
        {5.0, {0, 0, 0}},  // K = 1: rings 1 to 3
        {10.0, {0, 2, 2, 1, 0, 1, 0, 1, 2, 2, 0, 1, 0, 1, 2, 2}},  // K = 2: rings 1 to 5
        {100.0, {0, 2, 2, 3, 1, 0, 1, 0, 1, 3, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3, 2, 3}},  // K capped at 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(Query(grid, points, 0, c.radius), c.hits) << "radius " << c.radius;
}

TEST_F(GridIndexTest, ColumnsUseTheCeilingSoTheFirstHoldsOnlyTheLeftEdge)
{
    Points points;
    for (int x = 0; x <= 8; ++x)
        points.emplace_back(x, 0.0);
    CDividedIndex grid(&points);
    EXPECT_EQ(grid.DividedIndexX, 8);
    EXPECT_EQ(grid.DividedIndexY, 1);
    EXPECT_EQ(grid.Divisions, 3);
    EXPECT_DOUBLE_EQ(grid.CellSize, 1.0 / 3.0);
    std::vector<std::int64_t> cells;
    for (const AcGePoint2d& p : points)
        cells.push_back(grid.CellOf(p));
    EXPECT_EQ(cells, (std::vector<std::int64_t>{0, 3, 3, 6, 6, 6, 6, 6, 6}));
}

TEST_F(GridIndexTest, PointsOnOneVerticalShareColumnZero)
{
    Points points{{3, 0}, {3, 4}, {3, 9}, {3, 2}};
    CDividedIndex grid(&points);
    EXPECT_EQ(grid.DividedIndexX, 1);
    for (const AcGePoint2d& p : points)
        EXPECT_LT(grid.CellOf(p), grid.Divisions) << "column 0 holds cells 0..n-1";
}

TEST_F(GridIndexTest, APointExactlyAtTheRadiusIsAHit)
{
    Points points{{0, 0}, {3, 4}, {30, 40}, {31, 40}};
    CDividedIndex grid(&points);
    const HitList hits = Query(grid, points, 0, 5.0);
    EXPECT_EQ(std::set<std::int64_t>(hits.begin(), hits.end()), (std::set<std::int64_t>{0, 1}));
}

TEST_F(GridIndexTest, ANegativeOrNanRadiusFindsNothingAndSaysSoOncePerQueryPoint)
{
    Points points{{0, 0}, {1, 1}, {2, 0}, {5, 5}};
    CDividedIndex grid(&points);
    for (const double r : {-1.0, std::numeric_limits<double>::quiet_NaN()}) {
        TestHost::clearMessageBoxes();
        grid.QueryPoints = &points;
        HitLists results;
        grid.QueryAll(results, r);
        ASSERT_EQ(results.size(), points.size());
        for (const HitList& hits : results)
            EXPECT_TRUE(hits.empty());
        EXPECT_EQ(TestHost::messageBoxTexts(),
                  std::vector<std::wstring>(points.size(), L"ERROR: querying out in rings found no points at all."));
    }
}

TEST_F(GridIndexTest, EmptyInputsGiveEmptyResults)
{
    Points none;
    CDividedIndex empty(&none);
    EXPECT_EQ(empty.PointCount, 0);
    EXPECT_EQ(empty.SortIntoCells(), ResultNotCurve);
    EXPECT_TRUE(empty.CellStart.empty());

    Points points{{0, 0}, {1, 1}};
    CDividedIndex grid(&points);
    Points noQueries;
    grid.QueryPoints = &noQueries;
    HitLists results(3);
    EXPECT_EQ(grid.QueryAll(results, 1.0), ResultOk);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(GridIndexTest, AQueryPointLeftOfTheAreaReportsItsCellAndFindsNothingThere)
{
    Points points{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
    CDividedIndex grid(&points);
    Points query{{-20.0, 0.0}};
    grid.QueryPoints = &query;
    HitList hits;
    grid.QueryCell(grid.CellOf(query[0]), 0, 1.0, hits);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error #PO04"});
}

TEST_F(GridIndexTest, APointThatIsNotANumberIsReportedAndStopsTheSortSafely)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Points points{{0, 0}, {nan, 1}, {4, 4}, {2, 2}};
    CDividedIndex grid(&points);
    const std::vector<std::wstring> texts = TestHost::messageBoxTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].rfind(L"c = -1x = nany = 1\nix = nan", 0), 0u) << std::wstring(texts[0]);
    EXPECT_NE(texts[0].find(L"\nDividedIndexX = 4DividedIndexY = 4"), std::wstring::npos);
    EXPECT_EQ(texts[1], L"Error #PO1");
    EXPECT_EQ(texts[2], L"Error #PO03");
    // Nothing was stored outside the arrays: the counted points sit in their cells.
    EXPECT_EQ(grid.CellStart.back(), 3);
}

#ifndef _WIN32
// The catch-alls of the build and of a point's query. Neither region calls
// the host but to show a notice of its own (the build through the sort,
// whose catch-all shows one); natively the test host's boxes can raise, and
// the notice that raises is caught by the region around it.
TEST_F(GridIndexTest, ANoticeThatRaisesIsCaughtByTheRegionAroundIt)
{
    const std::wstring nothingFound = L"ERROR: querying out in rings found no points at all.";
    std::wstring raising;
    TestHost::setMessageBoxHandler([&raising](const TestHost::MessageBoxRecord& box) -> int {
        if (box.text == raising)
            throw std::runtime_error("box");
        return 1; // OK
    });

    // A point that is not a number stops the sort, whose catch-all says so;
    // when that box raises, the build's catch-all reports it and the
    // constructor returns.
    raising = L"Error #PO03";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Points points{{0, 0}, {nan, 1}, {4, 4}, {2, 2}};
    const CDividedIndex broken(&points);
    std::vector<std::wstring> texts = TestHost::messageBoxTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], L"Error #PO03");
    EXPECT_EQ(texts[3], L"Error #PO01");
    EXPECT_EQ(broken.PointCount, 4);

    // A negative radius finds nothing, which the query says; when that box
    // raises, the query's catch-all reports it and the query gives 0.
    TestHost::clearMessageBoxes();
    raising = nothingFound;
    Points clean{{0, 0}, {1, 1}, {2, 0}, {5, 5}};
    CDividedIndex grid(&clean);
    grid.QueryPoints = &clean;
    HitList hits;
    EXPECT_EQ(grid.QueryPoint(0, -1.0, hits), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(TestHost::messageBoxTexts(), (std::vector<std::wstring>{nothingFound, L"Error #PO05"}));
    TestHost::setMessageBoxHandler(nullptr);
}
#endif

// Every point within r of the query is found, and nothing farther away.
TEST_F(GridIndexTest, AgreesWithBruteForceOnRandomPoints)
{
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> coord(-500.0, 1500.0);
        std::uniform_real_distribution<double> stretch(0.01, 1.0);
        const double sy = stretch(rng); // unequal extents: cells that are not square
        Points points(400 + 150 * seed);
        for (AcGePoint2d& p : points)
            p = AcGePoint2d(coord(rng), coord(rng) * sy);
        const Points original = points;
        CDividedIndex grid(&points);
        grid.QueryPoints = &points;
        std::uniform_real_distribution<double> radius(0.0, 120.0);
        for (std::size_t q = 0; q < points.size(); q += 7) {
            const double r = (q % 5 == 0) ? radius(rng) * 10 : radius(rng);
            HitList hits;
            grid.QueryPoint(static_cast<std::int64_t>(q), r, hits);
            std::set<std::int64_t> expected;
            for (std::size_t j = 0; j < original.size(); ++j)
                if (original[j].distanceTo(original[q]) <= r)
                    expected.insert(static_cast<std::int64_t>(j));
            ASSERT_EQ(std::set<std::int64_t>(hits.begin(), hits.end()), expected)
                << "seed " << seed << " query " << q << " radius " << r;
        }
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// A query searches its own cell and one ring or several; where those cells
// lie inside the grid they are searched in one sweep, which must give the
// walk's own list: order and repeats. Radii from a fraction of a cell to
// several cells; clustered points fill some cells with many; points on whole
// numbers sit on cell borders; some radii reach a point exactly.
TEST_F(GridIndexTest, TheSweepOfABlockGivesTheWalksExactList)
{
    for (const std::uint64_t seed : {7u, 8u, 9u}) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> coord(0.0, 100.0);
        std::normal_distribution<double> cluster(0.0, 0.5);
        Points points(900);
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (k % 3 == 0)
                points[k] = AcGePoint2d(std::round(coord(rng)), std::round(coord(rng)));
            else if (k % 3 == 1)
                points[k] = AcGePoint2d(50.0 + cluster(rng), 50.0 + cluster(rng));
            else
                points[k] = AcGePoint2d(coord(rng), coord(rng));
        }
        CDividedIndex grid(&points);
        grid.QueryPoints = &points;
        std::uniform_real_distribution<double> fraction(0.0, 1.0);
        for (std::size_t q = 0; q < points.size(); ++q) {
            const double scale[] = {1.0, 0.3, 2.2, 4.5};
            double r = grid.CellSize * fraction(rng) * scale[q % 4];
            // A radius that reaches another point exactly.
            const double exact = points[q].distanceTo(points[(q + 1) % points.size()]);
            if (q % 4 == 1 && exact < grid.CellSize)
                r = exact;
            const std::int64_t i = static_cast<std::int64_t>(q);
            HitList hits;
            grid.QueryPoint(i, r, hits);
            ASSERT_EQ(hits, Walk(grid, i, r)) << "seed " << seed << " query " << q << " radius " << r;
        }
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// Pairs of points on either side of a border between columns or rows, each
// queried with the radius that reaches its partner exactly: the sweep that
// leaves out the cells beyond reach must still find the partner across the
// border, as the walk does.
TEST_F(GridIndexTest, APartnerJustAcrossACellBorderIsFoundAtExactlyItsDistance)
{
    // 900 points with the corners (0, 0) and (100, 100): 30 columns and rows
    // whose borders lie at k * 100 / 30.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> coord(1.0, 99.0);
    // Up to more than a cell from the border on either side, so that some
    // radii reach over several rings.
    std::uniform_real_distribution<double> offset(0.0, 4.0);
    Points points{AcGePoint2d(0.0, 0.0), AcGePoint2d(100.0, 100.0)};
    std::vector<std::size_t> partner{0, 1};
    while (points.size() + 2 <= 900) {
        const double border = static_cast<double>(1 + points.size() % 28) * 100.0 / 30.0;
        const double along = coord(rng);
        const double before = border - offset(rng);
        const double after = border + (points.size() % 3 == 0 ? 0.0 : offset(rng));
        const bool rows = points.size() % 4 < 2;
        points.push_back(rows ? AcGePoint2d(along, before) : AcGePoint2d(before, along));
        points.push_back(rows ? AcGePoint2d(along + offset(rng) * 0.1, after) : AcGePoint2d(after, along));
        partner.push_back(points.size() - 1);
        partner.push_back(points.size() - 2);
    }
    while (points.size() < 900) {
        points.emplace_back(coord(rng), coord(rng));
        partner.push_back(points.size() - 1);
    }
    const Points original = points;
    CDividedIndex grid(&points);
    ASSERT_EQ(grid.Divisions, 30);
    grid.QueryPoints = &points;
    std::size_t reached = 0;
    for (std::size_t q = 2; q < points.size(); ++q) {
        const double r = original[q].distanceTo(original[partner[q]]);
        if (!(r > 0.0))
            continue;
        const std::int64_t i = static_cast<std::int64_t>(q);
        HitList hits;
        grid.QueryPoint(i, r, hits);
        ASSERT_EQ(hits, Walk(grid, i, r)) << "query " << q << " radius " << r;
        reached += std::count(hits.begin(), hits.end(), static_cast<std::int64_t>(partner[q])) > 0 ? 1 : 0;
    }
    // Most pairs find each other, and every build alike: all of them compute
    // doubles in 64 bits.
    EXPECT_GT(reached, 800u);
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

// Coordinates of 1e38 and more against an extent held at the index's
// bound: the quotient of a column lies far beyond the range of 64-bit
// integers. The column is held at the last one before it is converted, so
// every cell number is defined and in range, nothing is reported, and the
// queries still find exactly the points within the radius.
TEST_F(GridIndexTest, CoordinatesFarBeyondTheExtentBoundGiveDefinedCells)
{
    Points points{{0, 0}, {1e38, 1e38}, {1e38, 0}, {0, 1e38}, {5e38, 2e38}, {1, 1}, {2, 0}, {3e38, 3e38}, {1e39, 1}};
    const Points original = points;
    CDividedIndex grid(&points);
    EXPECT_EQ(grid.DividedIndexX, static_cast<std::int64_t>(4.0e18));
    for (const AcGePoint2d& p : points) {
        const std::int64_t c = grid.CellOf(p);
        EXPECT_GE(c, 0);
        EXPECT_LT(c, grid.CellCount);
    }
    EXPECT_EQ(grid.CellStart.back(), static_cast<std::int64_t>(points.size()));
    grid.QueryPoints = &points;
    for (std::size_t q = 0; q < points.size(); ++q) {
        for (const double r : {1.5, 2e38}) {
            HitList hits;
            grid.QueryPoint(static_cast<std::int64_t>(q), r, hits);
            std::set<std::int64_t> expected;
            for (std::size_t j = 0; j < original.size(); ++j)
                if (points[j].distanceTo(points[q]) <= r)
                    expected.insert(static_cast<std::int64_t>(j));
            EXPECT_EQ(std::set<std::int64_t>(hits.begin(), hits.end()), expected) << "query " << q << " radius " << r;
        }
    }
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

} // namespace

// Intersecting two copies, ordering and thinning a curve's points, and the
// split rules by exact class.
#include "engine/intersect_split.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

// Sorting the descriptions makes the comparison independent of the order the pieces come out in,
// so an expected list has to go through Sorted as well.
std::vector<std::string> Pieces(const PieceList& pieces)
{
    std::vector<std::string> out;
    for (const auto& p : pieces)
        out.push_back(Describe(p.get()));
    return Sorted(out);
}

TEST(PointOrder, SortsByXThenYExactlyAndKeepsTiesInPlace)
{
    // z marks arrival here. Of the four points at x = 1, the one with y = 3 moves ahead, and the
    // three at (1, 5) must still read z = 1, 2, 3.
    PointList points{P(2, 0, 0), P(1, 5, 1), P(1, 5, 2), P(1, 3, 0), P(-1, 9, 0), P(1, 5, 3)};
    SortPointsXY(points);
    const PointList expected{P(-1, 9, 0), P(1, 3, 0), P(1, 5, 1), P(1, 5, 2), P(1, 5, 3), P(2, 0, 0)};
    EXPECT_EQ(points, expected);
}

// Short and long lists, with many ties in x and y told apart by z: the order
// of a stable sort by (x, y), whatever the list's length.
TEST(PointOrder, ShortAndLongListsKeepTheirTiesInArrivalOrder)
{
    std::mt19937_64 rng(5);
    // Four values per axis give only 16 different (x, y) pairs, so the lists of 31 points and more
    // are bound to contain ties. z = k is unique, so two tied points that swap places make the
    // lists unequal.
    std::uniform_int_distribution<int> coord(0, 3);
    for (const int size : {2, 9, 31, 33, 200}) {
        PointList points;
        for (int k = 0; k < size; ++k)
            points.emplace_back(coord(rng), coord(rng), static_cast<double>(k));
        PointList expected = points;
        std::stable_sort(expected.begin(), expected.end(), PointXYLess());
        SortPointsXY(points);
        EXPECT_EQ(points, expected) << size << " points";
    }
}

TEST(PointOrder, UniqueComparesWithTheLastKeptPointOnly)
{
    // The offsets are multiples of the tolerance in force, so the cases hold whatever its value:
    // 0.5 t counts as equal, 1.4 t does not.
    const double t = AcGeContext::gTol.equalPoint();
    struct Case {
        const char* name;
        PointList in;
        PointList out;
    };
    const Case cases[] = {
        {"repeat", {P(1, 1, 0), P(1, 1, 0)}, {P(1, 1, 0)}},
        {"within tolerance", {P(1, 1, 0), P(1 + 0.5 * t, 1, 0)}, {P(1, 1, 0)}},
        // q within tolerance of p, r of q but not of p: q goes, r stays.
        {"chain", {P(0, 0, 0), P(0.7 * t, 0, 0), P(1.4 * t, 0, 0)}, {P(0, 0, 0), P(1.4 * t, 0, 0)}},
        // z counts in the comparison.
        {"z differs", {P(1, 1, 0), P(1, 1, 1)}, {P(1, 1, 0), P(1, 1, 1)}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        PointList points = c.in;
        UniquePointsWithinTol(points);
        EXPECT_EQ(points, c.out) << c.name;
    }
}

TEST(PointOrder, ClosePointsWithAThirdSortedBetweenThemBothStay)
{
    const double t = AcGeContext::gTol.equalPoint();
    // (5, 0.1t) and (5 + 0.1t, 0) are within tolerance, but (5, 9) sorts between them.
    PointList points{P(5 + 0.1 * t, 0, 0), P(5, 9, 0), P(5, 0.1 * t, 0)};
    // The order is now (5, 0.1t), (5, 9), (5 + 0.1t, 0), because x is compared exactly. When the
    // third point is reached, the last kept one is (5, 9), about 9 away, so the close pair, some
    // 0.14 t apart, is never compared.
    SortPointsXY(points);
    UniquePointsWithinTol(points);
    EXPECT_EQ(points.size(), 3u);
}

class SplitTest : public DrawingTest {};

TEST_F(SplitTest, IntersectCopiesGivesAListOnlyWhenTheCurvesMeet)
{
    auto a = MakeShape("LINE(0 0, 10 0)");
    auto b = MakeShape("LINE(5 -5, 5 5)");
    auto c = MakeShape("LINE(0 1, 10 1)");
    std::unique_ptr<PointList> points;
    // The ids belong to short lines that stop at x = 1, while the curves passed beside them cross
    // at (5, 0). The expected point can therefore come only from the curves, not from the entities
    // behind the ids.
    EXPECT_EQ(IntersectCopies({Add("LINE(0 0, 1 0)"), a.get()}, {Add("LINE(0 0, 1 0)"), b.get()}, points), ResultOk);
    ASSERT_TRUE(points);
    ASSERT_EQ(points->size(), 1u);
    EXPECT_TRUE((*points)[0].isEqualTo(P(5, 0, 0)));
    // points still holds the list of the first call, so the check below also shows that a call
    // without a meeting clears an earlier result. The two lines are parallel, 1 apart.
    IntersectCopies({AcDbObjectId(), a.get()}, {AcDbObjectId(), c.get()}, points);
    EXPECT_FALSE(points);
    // Neither curve is extended.
    auto d = MakeShape("LINE(20 -5, 20 5)");
    // Prolonging the first line by 10 would meet this one at (20, 0); an empty result means both
    // were taken as drawn.
    IntersectCopies({AcDbObjectId(), a.get()}, {AcDbObjectId(), d.get()}, points);
    EXPECT_FALSE(points);
}

TEST_F(SplitTest, AnIntersectionThatThrowsIsReportedAndGivesNoList)
{
    std::vector<std::string> log;
    ProbeLine a("A", P(0, 0, 0), P(10, 0, 0), log);
    a.onIntersect = [] { throw std::runtime_error("kernel"); };
    auto b = MakeShape("LINE(5 -5, 5 5)");
    std::unique_ptr<PointList> points;
    // The exception stays inside the call and the code is still ResultOk, so a caller learns of
    // the failure only from the missing list and the message box.
    EXPECT_EQ(IntersectCopies({AcDbObjectId(), &a}, {AcDbObjectId(), b.get()}, points), ResultOk);
    EXPECT_FALSE(points);
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error 17.004"});
}

TEST_F(SplitTest, RulesByClass)
{
    // pieces counts what the split returns, and 0 means the curve was left whole, not returned as
    // a single piece. In the table an open curve loses points at its ends and n remaining cuts
    // give n + 1 pieces: 2 and 7 on the line give 3. A closed curve keeps a point at its start,
    // needs two cuts, and n cuts give n pieces.
    struct Case {
        const char* name;
        std::string shape;
        PointList points;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"line crossed", "LINE(0 0, 10 0)", {P(5, 0, 0)}, 2},
        {"line at its end (a T)", "LINE(0 0, 10 0)", {P(10, 0, 0)}, 0},
        {"line at both ends, repeated", "LINE(0 0, 10 0)", {P(0, 0, 0), P(10, 0, 0), P(0, 0, 0)}, 0},
        {"line twice", "LINE(0 0, 10 0)", {P(2, 0, 0), P(7, 0, 0)}, 3},
        {"line, point off it", "LINE(0 0, 10 0)", {P(5, 1, 0)}, 0},
        {"arc crossed", "ARC(0 0, 5, 0, 180)", {P(0, 5, 0)}, 2},
        {"arc at its start", "ARC(0 0, 5, 0, 180)", {P(5, 0, 0)}, 0},
        {"circle tangent: one point", "CIRCLE(0 0, 5)", {P(0, 5, 0)}, 0},
        {"circle crossed twice", "CIRCLE(0 0, 5)", {P(0, 5, 0), P(0, -5, 0)}, 2},
        {"circle keeps a point at its start", "CIRCLE(0 0, 5)", {P(5, 0, 0), P(-5, 0, 0)}, 2},
        {"closed polyline crossed once", "CPLINE(0 0, 10 0, 10 10, 0 10)", {P(5, 0, 0)}, 0},
        {"closed polyline crossed twice", "CPLINE(0 0, 10 0, 10 10, 0 10)", {P(5, 0, 0), P(5, 10, 0)}, 2},
        {"closed polyline keeps its start", "CPLINE(0 0, 10 0, 10 10, 0 10)", {P(0, 0, 0), P(10, 10, 0)}, 2},
        {"open polyline crossed once", "PLINE(0 0, 10 0, 10 10, 0 10)", {P(5, 0, 0)}, 2},
        {"open polyline at its start", "PLINE(0 0, 10 0, 10 10, 0 10)", {P(0, 0, 0)}, 0},
        {"open spline crossed once", "SPLINE(0 0, 5 3, 10 0)", {P(5, 3, 0)}, 2},
        {"open spline at its end", "SPLINE(0 0, 5 3, 10 0)", {P(10, 0, 0)}, 0},
        // Through its fit points, back to its start: closed.
        {"closed spline crossed once", "SPLINE(0 0, 10 0, 10 10, 0 10, 0 0)", {P(10, 10, 0)}, 0},
        {"closed spline crossed twice", "SPLINE(0 0, 10 0, 10 10, 0 10, 0 0)", {P(10, 0, 0), P(0, 10, 0)}, 2},
        {"closed spline keeps its start", "SPLINE(0 0, 10 0, 10 10, 0 10, 0 0)", {P(0, 0, 0), P(10, 10, 0)}, 2},
    };
    for (const Case& c : cases) {
        auto curve = MakeShape(c.shape);
        PointList points = c.points;
        PieceList pieces;
        EXPECT_EQ(SplitCurveAtPoints(curve.get(), points, pieces), ResultOk);
        EXPECT_EQ(pieces.size(), c.pieces) << c.name;
    }
}

TEST_F(SplitTest, AFailedHostSplitGivesNoPieces)
{
    for (const char* shape : {"LINE(0 0, 10 0)", "SPLINE(0 0, 10 0, 10 10, 0 10, 0 0)"}) {
        auto curve = MakeShape(shape);
        // The refusal covers one split only, so the second call below succeeds without any reset.
        TestHost::refuseSplits(1);
        // One list serves both shapes. On the line, (10, 0) is an end and (0, 10) lies off it,
        // which leaves the cut at (5, 0). On the closed spline, (10, 0) and (0, 10) are fit points
        // and already make the two cuts it needs.
        PointList points{P(10, 0, 0), P(5, 0, 0), P(0, 10, 0)};
        PieceList pieces;
        EXPECT_EQ(SplitCurveAtPoints(curve.get(), points, pieces), ResultOk) << shape;
        EXPECT_TRUE(pieces.empty()) << shape;
        // The same split, let through, cuts it.
        points = {P(10, 0, 0), P(5, 0, 0), P(0, 10, 0)};
        SplitCurveAtPoints(curve.get(), points, pieces);
        EXPECT_FALSE(pieces.empty()) << shape;
    }
    // A refused split is silent, unlike an intersection that throws, which shows a message box.
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(SplitTest, PiecesRunBetweenTheCutsAndKeepTheCurvesProperties)
{
    auto line = MakeShape("LINE(0 0, 10 0)");
    line->setColorIndex(3);
    // The cuts are given against the line's direction, yet the pieces must run 0 to 2, 2 to 7 and
    // 7 to 10.
    PointList points{P(7, 0, 0), P(2, 0, 0)};
    PieceList pieces;
    SplitCurveAtPoints(line.get(), points, pieces);
    EXPECT_EQ(Pieces(pieces), Sorted({"LINE(0 0, 2 0)", "LINE(2 0, 7 0)", "LINE(7 0, 10 0)"}));
    for (const auto& p : pieces)
        EXPECT_EQ(p->colorIndex(), 3);

    auto circle = MakeShape("CIRCLE(0 0, 5)");
    points = {P(0, 5, 0), P(0, -5, 0)};
    // pieces still holds the three lines from above; a size of 2 shows that the call replaces the
    // list instead of appending to it.
    SplitCurveAtPoints(circle.get(), points, pieces);
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& p : pieces)
        EXPECT_EQ(p->isA(), AcDbArc::desc());
}

TEST_F(SplitTest, OnlyTheFiveExactClassesAreSplit)
{
    HostDerivedPolyline derived;
    derived.addVertexAt(0, AcGePoint2d(0, 0));
    derived.addVertexAt(1, AcGePoint2d(10, 0));
    // The point lies in the middle of the only segment, where a plain open polyline would be cut
    // in two, so the empty result is due to the class alone.
    PointList points{P(5, 0, 0)};
    PieceList pieces;
    SplitCurveAtPoints(&derived, points, pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST_F(SplitTest, EndPointsAreRemovedWhereverTheyStand)
{
    auto line = MakeShape("LINE(0 0, 10 0)");
    // The end (10, 0) stands both first and between other points, and the start in the middle.
    // Both copies of the end must go, while 3 and 6 keep their order.
    PointList points{P(10, 0, 0), P(3, 0, 0), P(0, 0, 0), P(10, 0, 0), P(6, 0, 0)};
    RemoveEndPoints(static_cast<AcDbCurve*>(line.get()), points);
    EXPECT_EQ(points, (PointList{P(3, 0, 0), P(6, 0, 0)}));
}

TEST_F(SplitTest, ParametersAreSortedAndRepeatsKept)
{
    auto line = MakeShape("LINE(0 0, 10 0)");
    std::vector<double> params;
    // On this line the parameter equals x. The point (9, 9) is off the curve and yields no
    // parameter, so four points give three values, and (2, 0) counts twice because repeats are not
    // merged at this step.
    PointsToParams(static_cast<AcDbCurve*>(line.get()), {P(6, 0, 0), P(2, 0, 0), P(9, 9, 0), P(2, 0, 0)}, params);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_NEAR(params[0], 2.0, 1e-9);
    EXPECT_NEAR(params[1], 2.0, 1e-9);
    EXPECT_NEAR(params[2], 6.0, 1e-9);
}

} // namespace

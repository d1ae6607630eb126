// intersectWith on a table of cases, the degenerate ones on purpose:
// crossings, T-junctions, shared ends, tangency, overlaps, copies,
// near-parallel, tiny, huge and far-from-origin curves, bad input. Every
// case also checks that both operand orders give bit-identical points and
// that each point is accepted by getParamAtPoint of both curves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "curve_builders.h"

using namespace geomtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Expect {
    double x, y;
    bool exact = false; // the point must be exactly this (a shared end)
};

void check(const char* name, const AcDbCurve& a, const AcDbCurve& b, const std::vector<Expect>& expected,
           double tol = 1e-9)
{
    SCOPED_TRACE(name);
    AcGePoint3dArray ab, ba;
    ASSERT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, ab), Acad::eOk);
    ASSERT_EQ(b.intersectWith(&a, AcDb::kOnBothOperands, ba), Acad::eOk);
    ASSERT_EQ(ab.length(), ba.length());
    for (int i = 0; i < ab.length(); ++i)
        EXPECT_TRUE(ab[i] == ba[i]) << "operand order changed point " << i;
    const std::vector<AcGePoint3d> got = sorted(ab);
    ASSERT_EQ(got.size(), expected.size());
    std::vector<Expect> want = expected;
    std::sort(want.begin(), want.end(), [tol](const Expect& p, const Expect& q) {
        return p.x < q.x - tol || (std::fabs(p.x - q.x) <= tol && p.y < q.y);
    });
    for (size_t i = 0; i < got.size(); ++i) {
        if (want[i].exact) {
            EXPECT_EQ(got[i].x, want[i].x);
            EXPECT_EQ(got[i].y, want[i].y);
        } else {
            EXPECT_NEAR(got[i].x, want[i].x, tol);
            EXPECT_NEAR(got[i].y, want[i].y, tol);
        }
        double pa = 0.0, pb = 0.0;
        EXPECT_EQ(a.getParamAtPoint(got[i], pa), Acad::eOk) << "point " << i << " not on the first curve";
        EXPECT_EQ(b.getParamAtPoint(got[i], pb), Acad::eOk) << "point " << i << " not on the second curve";
    }
}

TEST(IntersectCases, Lines)
{
    check("crossing", *line(0, 0, 10, 10), *line(0, 10, 10, 0), {{5, 5}});
    check("T-junction gives the stem's end exactly", *line(0, 0, 10, 0), *line(3.3, 0, 3.3, 5), {{3.3, 0, true}});
    check("T-junction on a slanted line", *line(0, 0, 7, 3), *line(0.7, 0.3, 0.7, 9), {{0.7, 0.3, true}});
    check("end to end", *line(0, 0, 10, 0), *line(10, 0, 10, 10), {{10, 0, true}});
    check("collinear overlap gives the shared stretch's ends", *line(0, 0, 10, 0), *line(5, 0, 15, 0),
          {{5, 0, true}, {10, 0, true}});
    check("one inside the other", *line(0, 0, 10, 0), *line(2, 0, 3, 0), {{2, 0, true}, {3, 0, true}});
    check("exact copy", *line(1, 2, 3, 4), *line(1, 2, 3, 4), {{1, 2, true}, {3, 4, true}});
    check("reversed copy", *line(1, 2, 3, 4), *line(3, 4, 1, 2), {{1, 2, true}, {3, 4, true}});
    check("collinear end to end", *line(0, 0, 10, 0), *line(10, 0, 20, 0), {{10, 0, true}});
    check("collinear apart", *line(0, 0, 10, 0), *line(11, 0, 20, 0), {});
    check("parallel 1e-9 apart", *line(0, 0, 10, 0), *line(0, 1e-9, 10, 1e-9), {});
    check("parallel", *line(0, 0, 10, 0), *line(0, 1, 10, 1), {});
    check("near-parallel crossing", *line(0, 0, 1000, 0), *line(0, -1e-6, 1000, 1e-6), {{500, 0}});
    check("end just short of the other", *line(0, 0, 10, 0), *line(5, 1e-9, 5, 5), {});
    check("very short crossing", *line(0, 0, 1e-6, 1e-6), *line(0, 1e-6, 1e-6, 0), {{0.5e-6, 0.5e-6}}, 1e-15);
    check("very long against short", *line(-1e6, -1e6, 1e6, 1e6), *line(0.5, -0.5, -0.5, 0.5), {{0, 0}});
    check("far from the origin", *line(1e7, 1e7, 1e7 + 20, 1e7 + 20), *line(1e7, 1e7 + 20, 1e7 + 20, 1e7),
          {{1e7 + 10, 1e7 + 10}}, 1e-8);
    check("survey coordinates, T-junction", *line(2.6e6, 1.3e6, 2.6e6 + 40, 1.3e6),
          *line(2.6e6 + 12.345, 1.3e6, 2.6e6 + 12.345, 1.3e6 + 9), {{2.6e6 + 12.345, 1.3e6, true}});
}

TEST(IntersectCases, ArcsAndCircles)
{
    check("line through a circle", *circle(0, 0, 5), *line(-10, 3, 10, 3), {{-4, 3}, {4, 3}});
    check("tangent line gives one point", *circle(0, 0, 5), *line(-10, 5, 10, 5), {{0, 5}});
    check("line ending on a circle", *circle(0, 0, 5), *line(3, 4, 3, 10), {{3, 4}});
    check("line inside a circle", *circle(0, 0, 5), *line(-1, 0, 1, 0), {});
    check("line through an arc's gap", *arc(0, 0, 5, 0.0, kPi), *line(-10, -3, 10, -3), {});
    check("arc crossed once", *arc(0, 0, 5, 0.0, kPi), *line(3, -10, 3, 10), {{3, 4}});
    check("two circles", *circle(0, 0, 5), *circle(6, 0, 5), {{3, 4}, {3, -4}});
    check("circles touching outside", *circle(0, 0, 5), *circle(8, 0, 3), {{5, 0}});
    check("circles touching inside", *circle(0, 0, 5), *circle(2, 0, 3), {{5, 0}});
    check("concentric", *circle(0, 0, 5), *circle(0, 0, 3), {});
    check("coincident circles share no ends", *circle(1, 1, 5), *circle(1, 1, 5), {});
    AcGePoint3d s, e;
    auto a = arc(0, 0, 5, 0.0, kPi);
    a->getStartPoint(s);
    a->getEndPoint(e);
    check("arc against its copy", *a, *arc(0, 0, 5, 0.0, kPi), {{s.x, s.y, true}, {e.x, e.y, true}});
    auto b = arc(0, 0, 5, kPi / 2, 3 * kPi / 2);
    AcGePoint3d bs;
    b->getStartPoint(bs);
    check("overlapping arcs give the shared stretch's ends", *a, *b, {{bs.x, bs.y, true}, {e.x, e.y, true}});
    check("arc on its circle", *circle(0, 0, 5), *arc(0, 0, 5, 0.0, kPi), {{s.x, s.y, true}, {e.x, e.y, true}});
    check("far-from-origin circles", *circle(1e7, 1e7, 5), *circle(1e7 + 6, 1e7, 5), {{1e7 + 3, 1e7 + 4}, {1e7 + 3, 1e7 - 4}},
          1e-7);
}

TEST(IntersectCases, Polylines)
{
    auto square = pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, /*closed=*/true);
    check("line across a closed square", *square, *line(-5, 5, 15, 5), {{0, 5}, {10, 5}});
    check("line through a vertex gives it once", *square, *line(-5, -5, 5, 5), {{0, 0, true}});
    check("polyline against its copy gives its ends only", *pline({{0, 0}, {5, 0}, {5, 5}, {9, 2}}),
          *pline({{0, 0}, {5, 0}, {5, 5}, {9, 2}}), {{0, 0, true}, {9, 2, true}});
    check("closed square against its copy", *square, *pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true),
          {{0, 0, true}});
    // A half circle bulge (bulge 1) from (0,0) to (10,0) bulging to y < 0
    // (counter-clockwise from a to b turns right of the chord's direction).
    auto bulged = pline({{0, 0, 1.0}, {10, 0}});
    check("line across a bulge", *bulged, *line(5, -10, 5, 10), {{5, -5}});
    check("bulge against its circle", *bulged, *circle(5, 0, 5), {{0, 0, true}, {10, 0, true}});
    check("two polylines crossing", *pline({{0, 0}, {10, 10}, {20, 0}}), *pline({{0, 5}, {20, 5}}),
          {{5, 5}, {15, 5}});
    check("polyline at an elevation against a line there", *pline({{0, 0}, {10, 0}}, false, 7.0),
          *line(5, -5, 5, 5, 7.0), {{5, 0}});
    check("zero-length segment is skipped", *pline({{0, 0}, {5, 0}, {5, 0}, {10, 0}}), *line(7, -1, 7, 1), {{7, 0}});
}

TEST(IntersectCases, Splines)
{
    auto s = fitSpline({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}});
    AcGePoint3dArray hits;
    ASSERT_EQ(s->intersectWith(line(-1, 2.5, 16, 2.5).get(), AcDb::kOnBothOperands, hits), Acad::eOk);
    EXPECT_EQ(hits.length(), 3);
    check("spline against its copy gives its ends", *s, *fitSpline({{0, 0, 0}, {5, 5, 0}, {10, 0, 0}, {15, 5, 0}}),
          {{0, 0, true}, {15, 5, true}});
    // A quadratic Bezier y = 2x(1-x)*h, peak h/2 at x = 0.5: tangent to y = h/2.
    auto arch = nurbs(2, {{0, 0, 0}, {0.5, 1, 0}, {1, 0, 0}}, {0, 0, 0, 1, 1, 1});
    check("tangent line gives one point", *arch, *line(-1, 0.5, 2, 0.5), {{0.5, 0.5}}, 1e-5);
    check("T-junction on a spline's end", *arch, *line(1, 0, 1, 5), {{1, 0, true}});
    // The circle through its ends and its peak: the arch lies inside it
    // and touches it there, tangent at the peak.
    check("spline touching a circle", *arch, *circle(0.5, 0, 0.5), {{0, 0, true}, {1, 0, true}, {0.5, 0.5}}, 1e-5);
    // x^2 + (2x(1-x))^2 = 0.25 has one root in (0, 1).
    check("spline crossing a circle", *arch, *circle(0, 0, 0.5), {{0.28710666684077774, 0.40935285739271277}}, 1e-12);
    // The same parabola split at its knot span: two splines sharing a stretch.
    auto sameCurve = nurbs(2, {{0, 0, 0}, {0.25, 0.5, 0}, {0.5, 0.5, 0}}, {0, 0, 0, 1, 1, 1});
    check("spline overlapping part of another", *arch, *sameCurve, {{0, 0, true}, {0.5, 0.5}});
    // A straight spline along a line shares a stretch with it.
    auto straight = nurbs(3, {{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0}}, {0, 0, 0, 0, 1, 1, 1, 1});
    check("straight spline along a line", *straight, *line(5, 0, 15, 0), {{5, 0, true}, {10, 0, true}});
    check("straight spline crossed", *straight, *line(4, -1, 4, 1), {{4, 0}});
}

TEST(IntersectCases, BadInputFailsWithoutPoints)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    AcGePoint3dArray pts;
    EXPECT_NE(line(0, 0, nan, 1)->intersectWith(line(0, 1, 1, 0).get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_NE(line(0, 1, 1, 0)->intersectWith(line(inf, 0, 1, 1).get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_NE(circle(nan, 0, 5)->intersectWith(line(-9, 0, 9, 0).get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_NE(line(-9, 0, 9, 0)->intersectWith(nullptr, AcDb::kOnBothOperands, pts), Acad::eOk);
    auto nullSpline = std::make_unique<AcDbSpline>();
    EXPECT_NE(nullSpline->intersectWith(line(-9, 0, 9, 0).get(), AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_EQ(pts.length(), 0);
    // A spline made from NaN fit points is null, not a curve.
    EXPECT_TRUE(fitSpline({{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}})->isNull());
}

TEST(IntersectCases, CurvesInOtherPlanes)
{
    // A line piercing a circle's plane on the circle, and one missing it.
    auto c = circle(0, 0, 5, 0.0);
    check("line piercing a circle", *c, *std::make_unique<AcDbLine>(AcGePoint3d(5, 0, -1), AcGePoint3d(5, 0, 1)),
          {{5, 0}});
    AcGePoint3dArray pts;
    AcDbLine miss(AcGePoint3d(1, 0, -1), AcGePoint3d(1, 0, 1));
    EXPECT_EQ(c->intersectWith(&miss, AcDb::kOnBothOperands, pts), Acad::eOk);
    EXPECT_EQ(pts.length(), 0);
    // Two circles in perpendicular planes meeting at two points.
    AcDbCircle upright(AcGePoint3d(0, 0, 0), AcGeVector3d(1, 0, 0), 5);
    check("perpendicular circles", *c, upright, {{0, 5}, {0, -5}});
    // A spline in no plane meets a circle and a line where it crosses them.
    auto twisted = fitSpline({{5, 0, -2}, {5, 0, 0}, {4, 3, 2}, {2, 5, 1}});
    AcGePlane plane;
    AcDb::Planarity planarity;
    twisted->getPlane(plane, planarity);
    ASSERT_EQ(planarity, AcDb::kNonPlanar);
    check("twisted spline through a circle", *c, *twisted, {{5, 0}});
    check("twisted spline through a line", *line(0, -5, 10, 5), *twisted, {{5, 0}});
    // Two splines in no plane, the second through a point of the first.
    double s0, s1;
    twisted->getStartParam(s0);
    twisted->getEndParam(s1);
    AcGePoint3d on;
    twisted->getPointAtParam(s0 + 0.6 * (s1 - s0), on);
    auto other = fitSpline({{3, -3, 4}, on, {8, 4, -1}, {9, 9, 3}});
    other->getPlane(plane, planarity);
    ASSERT_EQ(planarity, AcDb::kNonPlanar);
    check("two twisted splines", *twisted, *other, {{on.x, on.y}});
    check("twisted spline against its copy", *twisted, *fitSpline({{5, 0, -2}, {5, 0, 0}, {4, 3, 2}, {2, 5, 1}}),
          {{5, 0, true}, {2, 5, true}});
    // Lines at two heights do not meet.
    EXPECT_EQ(line(0, 0, 10, 10, 0)->intersectWith(line(0, 10, 10, 0, 1).get(), AcDb::kOnBothOperands, pts),
              Acad::eOk);
    EXPECT_EQ(pts.length(), 0);
}

} // namespace

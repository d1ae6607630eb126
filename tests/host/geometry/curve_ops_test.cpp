// The curve operations of the five classes: parameters, points, lengths,
// split pieces (which, rejoined, give back the curve), planes and
// transformations, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "curve_builders.h"
#include "host/test_host.h"

using namespace geomtest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Holds a maker instead of a curve, so that a test can change one instance and compare it with a
// second, untouched one.
struct Named {
    const char* name;
    std::function<CurvePtr()> make;
};

// One curve of every class, open and closed, with bulges, widths and
// rational weights, including a closed spline.
std::vector<Named> everyKind()
{
    return {
        {"line", [] { return line(1, 2, 11, 7); }},
        {"arc", [] { return arc(3, 4, 5, 0.3, 4.0); }},
        {"arc across angle 0", [] { return arc(0, 0, 2, 5.5, 1.0); }},
        {"circle", [] { return circle(-2, 1, 3); }},
        {"open polyline with bulges and widths",
         [] { return CurvePtr(pline({{0, 0, 0.5, 1, 2}, {10, 0, 0, 2, 3}, {10, 10, -0.3, 0, 1}, {0, 12}}).release()); }},
        {"closed polyline", [] { return CurvePtr(pline({{0, 0, 0.2, 1, 1}, {8, 0}, {8, 6, 1.0}, {0, 6}}, true).release()); }},
        {"fit spline", [] { return CurvePtr(fitSpline({{0, 0, 0}, {3, 4, 0}, {7, 1, 0}, {12, 5, 0}, {15, 0, 0}}).release()); }},
        {"rational spline (a quarter circle)",
         [] {
             // With the middle weight cos(45 degrees) = sqrt(0.5) the quadratic is exactly a
             // circular arc, of radius 5 about the origin, so its length is known: 2.5 pi.
             const double w = std::sqrt(0.5);
             return CurvePtr(nurbs(2, {{5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1}).release());
         }},
        {"closed spline",
         [] {
             // No closed flag is passed: the curve closes because the last fit point repeats the
             // first.
             return CurvePtr(fitSpline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}).release());
         }},
    };
}

TEST(CurveOps, ParametersPointsAndLengthsAgree)
{
    for (const Named& k : everyKind()) {
        SCOPED_TRACE(k.name);
        const CurvePtr c = k.make();
        double s = 0.0, e = 0.0;
        ASSERT_EQ(c->getStartParam(s), Acad::eOk);
        ASSERT_EQ(c->getEndParam(e), Acad::eOk);
        ASSERT_LT(s, e);
        const double len = length(*c);
        ASSERT_GT(len, 0.0);
        // Starts below zero so that the distance 0 at the start parameter already counts as an
        // increase in the first round of the loop.
        double prevDist = -1.0;
        for (int i = 0; i <= 10; ++i) {
            const double t = s + (e - s) * i / 10.0;
            AcGePoint3d p;
            ASSERT_EQ(c->getPointAtParam(t, p), Acad::eOk);
            double back = 0.0;
            ASSERT_EQ(c->getParamAtPoint(p, back), Acad::eOk);
            AcGePoint3d q;
            // The way back is judged by the point, not the parameter: on a closed curve the start
            // and the end are one point, so back may rightly be s where t was e.
            c->getPointAtParam(back, q);
            EXPECT_LT(q.distanceTo(p), 1e-9) << "t=" << t;
            double d = 0.0;
            ASSERT_EQ(c->getDistAtParam(t, d), Acad::eOk);
            EXPECT_GT(d, prevDist);
            prevDist = d;
            double t2 = 0.0;
            ASSERT_EQ(c->getParamAtDist(d, t2), Acad::eOk);
            // Unlike a point, a distance tells the start of a closed curve from its end, so here
            // the parameters themselves are compared. The tolerance grows with the range: 3e-9 for
            // a polyline whose parameters run from 0 to 3.
            EXPECT_NEAR(t2, t, 1e-9 * std::max(1.0, e - s)) << "t=" << t;
        }
        // After the loop prevDist holds the distance at the last sample, i = 10, which is the end
        // of the curve.
        EXPECT_NEAR(prevDist, len, 1e-9 * len);
        // A point off the curve is refused.
        AcGePoint3d mid;
        c->getPointAtParam(0.5 * (s + e), mid);
        double t = 0.0;
        // Every curve of everyKind lies at z = 0, so a point raised by 1e-6 is exactly that far
        // off. This bounds the tolerance of getParamAtPoint from above, while the round trip in
        // the loop needs it to absorb rounding.
        EXPECT_EQ(c->getParamAtPoint(mid + AcGeVector3d(0, 0, 1e-6), t), Acad::ePointNotOnEntity);
        EXPECT_EQ(c->getParamAtPoint(AcGePoint3d(1e3, 1e3, 0), t), Acad::ePointNotOnEntity);
        // A parameter outside the range is refused.
        AcGePoint3d p;
        // This holds for the closed kinds too: a parameter past the end is not wrapped round to
        // the start.
        EXPECT_NE(c->getPointAtParam(e + 1.0, p), Acad::eOk);
    }
}

TEST(CurveOps, KnownLengthsAndParameters)
{
    EXPECT_NEAR(length(*line(0, 0, 3, 4)), 5.0, 1e-15);
    // Radius 2 times the angle pi / 2 gives pi.
    EXPECT_NEAR(length(*arc(0, 0, 2, 0, kPi / 2)), kPi, 1e-14);
    EXPECT_NEAR(length(*circle(0, 0, 1)), 2 * kPi, 1e-14);
    EXPECT_NEAR(length(*pline({{0, 0, 1.0}, {2, 0}})), kPi, 1e-14); // a half circle of radius 1
    const double w = std::sqrt(0.5);
    EXPECT_NEAR(length(*nurbs(2, {{5, 0, 0}, {5, 5, 0}, {0, 5, 0}}, {0, 0, 0, 1, 1, 1}, {1, w, 1})), 2.5 * kPi, 1e-11);
    // An arc's parameters are its angles, the end above the start.
    auto a = arc(0, 0, 1, 5.5, 1.0);
    double s, e;
    a->getStartParam(s);
    a->getEndParam(e);
    EXPECT_DOUBLE_EQ(s, 5.5);
    EXPECT_DOUBLE_EQ(e, 1.0 + 2 * kPi);
    // A polyline's vertex i is at parameter i, exactly.
    auto p = pline({{0, 0}, {4, 0, 0.7}, {4, 4}});
    AcGePoint3d v;
    p->getPointAtParam(1.0, v);
    EXPECT_EQ(v, AcGePoint3d(4, 0, 0));
    // Starts at -1 so that the check for 1.0 cannot pass on a value left unset. The point is both
    // the end of the straight first segment and the start of the bulged second one, and either way
    // the answer must be 1.
    double t = -1.0;
    EXPECT_EQ(p->getParamAtPoint(AcGePoint3d(4, 0, 0), t), Acad::eOk);
    EXPECT_EQ(t, 1.0);
    // Fit splines pass through their fit points.
    auto fs = fitSpline({{0, 0, 0}, {3, 4, 0}, {7, 1, 0}, {12, 5, 0}});
    for (const AcGePoint3d& q : {AcGePoint3d(3, 4, 0), AcGePoint3d(7, 1, 0)})
        EXPECT_EQ(fs->getParamAtPoint(q, t), Acad::eOk);
}

// Pieces rejoined give back the curve: lengths add up, each piece ends where
// the next starts, and each piece lies on the curve.
void checkPieces(const AcDbCurve& c, const Pieces& pieces, int expectedCount)
{
    // ASSERT leaves only this function, so a caller's loop goes on to its next curve. The count
    // has to hold before pieces.at(0) and pieces.at(i + 1) are read below.
    ASSERT_EQ(pieces.size(), expectedCount);
    double sum = 0.0;
    for (int i = 0; i < pieces.size(); ++i) {
        const AcDbCurve* p = pieces.at(i);
        // Pieces are of the curve's own kind (circle pieces are arcs).
        const AcRxClass* want = c.isA() == AcDbCircle::desc() ? AcDbArc::desc() : c.isA();
        EXPECT_EQ(p->isA(), want);
        if (expectedCount > 1) {
            EXPECT_FALSE(p->isClosed()); // a single piece of a closed curve still ends where it starts
        }
        EXPECT_EQ(p->colorIndex(), c.colorIndex());
        EXPECT_EQ(p->lineWeight(), c.lineWeight());
        // A null id means that the piece is in no database, which is what lets Pieces delete it.
        EXPECT_EQ(p->objectId(), AcDbObjectId::kNull);
        const double len = length(*p);
        // A cut repeated, or placed at an end of the curve, would show here as a piece without
        // length.
        EXPECT_GT(len, 1e-9) << "piece " << i << " has no length";
        sum += len;
        AcGePoint3d end, nextStart;
        p->getEndPoint(end);
        // The point that the piece must end at is the start of the next piece. For the last piece
        // it is the start of the first one if the curve is closed, else the end of the curve; a
        // single piece of a closed curve is thus compared with its own start.
        if (i + 1 < pieces.size())
            pieces.at(i + 1)->getStartPoint(nextStart);
        else if (c.isClosed())
            pieces.at(0)->getStartPoint(nextStart);
        else
            c.getEndPoint(nextStart);
        EXPECT_LT(end.distanceTo(nextStart), 1e-9) << "gap after piece " << i;
        double s, e;
        p->getStartParam(s);
        p->getEndParam(e);
        // The three inner quarter points are enough here, as the ends are covered by the gap
        // check. They catch a piece that joins its neighbours but takes another way between them,
        // such as an arc round the other side.
        for (int k = 1; k < 4; ++k) {
            AcGePoint3d q;
            p->getPointAtParam(s + (e - s) * k / 4.0, q);
            double t;
            EXPECT_EQ(c.getParamAtPoint(q, t), Acad::eOk) << "piece " << i << " leaves the curve";
        }
    }
    // Pieces that overlap could still lie on the curve point by point; their lengths would then
    // add up to too much.
    EXPECT_NEAR(sum, length(c), 1e-9 * length(c));
    // The first piece of a closed curve starts at the first cut, which need not be the curve's own
    // start, so only open curves are compared here.
    if (!c.isClosed()) {
        AcGePoint3d cs, ps;
        c.getStartPoint(cs);
        pieces.at(0)->getStartPoint(ps);
        EXPECT_LT(cs.distanceTo(ps), 1e-12);
    }
}

TEST(CurveOps, SplitPiecesRejoinToTheCurve)
{
    for (const Named& k : everyKind()) {
        SCOPED_TRACE(k.name);
        const CurvePtr c = k.make();
        // Color and line weight are set before the split so that checkPieces can see them carried
        // over to each piece.
        c->setColorIndex(3);
        c->setLineWeight(AcDb::kLnWt050);
        double s, e;
        c->getStartParam(s);
        c->getEndParam(e);
        // The fractions are unequal so that pieces differ in length. On the open polyline, with
        // parameters 0 to 3, the cuts fall at 0.63, 1.5 and 2.31, inside segments; on the closed
        // one, 0 to 4, the middle cut falls on vertex 2.
        const double a = s + 0.21 * (e - s), b = s + 0.5 * (e - s), d = s + 0.77 * (e - s);
        Pieces pieces;
        ASSERT_EQ(c->getSplitCurves(AcGeDoubleArray{a, b, b, d}, pieces.items), Acad::eOk);
        // Three distinct cuts: four pieces when open, three when closed (the
        // last across the closing point); the repeated cut adds nothing.
        checkPieces(*c, pieces, c->isClosed() ? 3 : 4);
    }
}

TEST(CurveOps, RandomSplitsRejoin)
{
    // The fixed seed repeats the same cuts on each run, so the number in the trace is enough to
    // find a failing case again.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<Named> kinds = everyKind();
    for (int i = 0; i < 300; ++i) {
        // The nine kinds take turns, so 300 rounds give each at least 33.
        const Named& k = kinds[i % kinds.size()];
        SCOPED_TRACE(std::string(k.name) + " #" + std::to_string(i));
        const CurvePtr c = k.make();
        double s, e;
        c->getStartParam(s);
        c->getEndParam(e);
        // unit stays below 1, so n is 1 to 5.
        const int n = 1 + static_cast<int>(unit(rng) * 5);
        // The cuts stay between 2% and 98% of the range. None falls on an end, where it would add
        // no piece to an open curve and upset the count expected below.
        std::vector<double> ps;
        for (int j = 0; j < n; ++j)
            ps.push_back(s + (e - s) * (0.02 + 0.96 * unit(rng)));
        // Cuts are passed in the order they have along the curve, as in the other split tests.
        std::sort(ps.begin(), ps.end());
        AcGeDoubleArray params;
        for (double p : ps)
            params.append(p);
        Pieces pieces;
        ASSERT_EQ(c->getSplitCurves(params, pieces.items), Acad::eOk);
        // n cuts leave n + 1 pieces of an open curve but n of a closed one, where the part after
        // the last cut and the part before the first are one piece: three cuts give 4 or 3.
        checkPieces(*c, pieces, c->isClosed() ? n : n + 1);
    }
}

TEST(CurveOps, SplitAtTheEndsGivesNoEmptyPiece)
{
    for (const Named& k : everyKind()) {
        SCOPED_TRACE(k.name);
        const CurvePtr c = k.make();
        double s, e;
        c->getStartParam(s);
        c->getEndParam(e);
        const double m = 0.5 * (s + e);
        Pieces pieces;
        ASSERT_EQ(c->getSplitCurves(AcGeDoubleArray{s, m, e}, pieces.items), Acad::eOk);
        // Open: the ends add nothing (two pieces). Closed: the start and the
        // end are one cut, so two cuts give two pieces.
        checkPieces(*c, pieces, 2);
    }
}

TEST(CurveOps, ClosedCurveSplitOnceOpensAtTheCut)
{
    for (const Named& k : everyKind()) {
        const CurvePtr c = k.make();
        // Leaves the circle, the closed polyline and the closed spline.
        if (!c->isClosed())
            continue;
        SCOPED_TRACE(k.name);
        double s, e;
        c->getStartParam(s);
        c->getEndParam(e);
        Pieces pieces;
        // The one piece runs from the cut across the closing point and back to the cut. For the
        // circle that is an arc from 0.6 pi to 2.6 pi, a full turn with its start moved.
        ASSERT_EQ(c->getSplitCurves(AcGeDoubleArray{s + 0.3 * (e - s)}, pieces.items), Acad::eOk);
        checkPieces(*c, pieces, 1);
    }
}

TEST(CurveOps, PolylineLengthsFollowEveryChange)
{
    // The length is read between most of the changes, so that one remembered from before a change
    // would show up as a wrong sum.
    auto p = pline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_DOUBLE_EQ(length(*p), 20.0);
    p->addVertexAt(3, AcGePoint2d(0, 10));
    EXPECT_DOUBLE_EQ(length(*p), 30.0);
    p->setClosed(true);
    EXPECT_DOUBLE_EQ(length(*p), 40.0);
    p->setBulgeAt(0, 1.0); // the first side becomes a half circle
    // The side of length 10 is now the diameter of a half circle, 5 pi long; the other three sides
    // still add up to 30.
    EXPECT_NEAR(length(*p), 30.0 + 5.0 * kPi, 1e-12);
    p->removeVertexAt(3);
    AcGeMatrix3d twice;
    twice.setToScaling(2.0);
    p->transformBy(twice);
    // Without vertex 3 the closing side runs from (10, 10) to (0, 0), sqrt(200) long, beside the
    // half circle and one side of 10. Scaling by 2 doubles the sum.
    EXPECT_NEAR(length(*p), 2.0 * (10.0 + std::sqrt(200.0) + 5.0 * kPi), 1e-12);
    // A long polyline measures fast and consistently along its whole length.
    std::vector<Vtx> zigzag;
    // Heights alternate and every third segment is an arc, so segment lengths vary and a distance
    // cannot be turned into a parameter by plain proportion.
    for (int i = 0; i < 5000; ++i)
        zigzag.push_back({double(i), (i % 2) ? 1.0 : 0.0, (i % 3) ? 0.0 : 0.3});
    auto z = pline(zigzag);
    double e;
    z->getEndParam(e);
    // A step that is no whole number puts the samples at ever different places inside their
    // segments; 52 of them cover the range 0 to 4999.
    for (double t = 0.0; t <= e; t += 97.31) {
        double d, back;
        ASSERT_EQ(z->getDistAtParam(t, d), Acad::eOk);
        ASSERT_EQ(z->getParamAtDist(d, back), Acad::eOk);
        EXPECT_NEAR(back, t, 1e-9);
    }
}

TEST(CurveOps, PolylinePiecesKeepBulgesWidthsAndPlane)
{
    // The first segment is a half circle whose width grows from 2 to 4. The cut at 0.5 halves it:
    // the first piece keeps one segment, the second gets the cut point and the two remaining
    // vertices.
    auto p = pline({{0, 0, 1.0, 2, 4}, {10, 0}, {10, 5}}, false, 3.0);
    p->setThickness(2.5);
    Pieces pieces;
    ASSERT_EQ(p->getSplitCurves(AcGeDoubleArray{0.5}, pieces.items), Acad::eOk);
    // Has to hold before the two pieces are fetched; the casts after it rely on pieces of a
    // polyline being polylines.
    ASSERT_EQ(pieces.size(), 2);
    auto* first = static_cast<AcDbPolyline*>(pieces.at(0));
    auto* second = static_cast<AcDbPolyline*>(pieces.at(1));
    ASSERT_EQ(first->numVerts(), 2u);
    ASSERT_EQ(second->numVerts(), 3u);
    double bulge, w0, w1;
    // Half of a half circle: a quarter circle, bulge tan(pi/8).
    first->getBulgeAt(0, bulge);
    // A bulge is tan(angle / 4). The half circle has tan(pi / 4) = 1 and its half tan(pi / 8),
    // about 0.414, so halving the bulge to 0.5 would be wrong.
    EXPECT_NEAR(bulge, std::tan(kPi / 8), 1e-15);
    first->getWidthsAt(0, w0, w1);
    // The width changes evenly along the segment, so it is 3 at the cut, and both pieces must have
    // that value there.
    EXPECT_DOUBLE_EQ(w0, 2.0);
    EXPECT_DOUBLE_EQ(w1, 3.0);
    second->getWidthsAt(0, w0, w1);
    EXPECT_DOUBLE_EQ(w0, 3.0);
    EXPECT_DOUBLE_EQ(w1, 4.0);
    AcGePoint2d v;
    second->getPointAt(1, v);
    EXPECT_EQ(v, AcGePoint2d(10, 0)); // the original vertex, exactly
    EXPECT_EQ(first->elevation(), 3.0);
    EXPECT_EQ(first->thickness(), 2.5);
    EXPECT_EQ(first->normal(), AcGeVector3d::kZAxis);
}

TEST(CurveOps, Planes)
{
    // A normal left as {} has length zero and means that the case expects no particular one.
    struct Case {
        const char* name;
        CurvePtr curve;
        AcDb::Planarity planarity;
        AcGeVector3d normal;
    };
    // The circle is given the normal (0, 2, 0) and must report it at unit length, (0, 1, 0).
    Case cases[] = {
        {"line", line(0, 0, 5, 5, 2), AcDb::kLinear, {0, 0, 1}},
        {"arc", arc(0, 0, 1, 0, 1), AcDb::kPlanar, {0, 0, 1}},
        {"circle", CurvePtr(new AcDbCircle(AcGePoint3d(1, 1, 1), AcGeVector3d(0, 2, 0), 3)), AcDb::kPlanar, {0, 1, 0}},
        {"polyline", CurvePtr(pline({{0, 0}, {1, 1}}, false, 5.0).release()), AcDb::kPlanar, {0, 0, 1}},
        {"flat spline", CurvePtr(fitSpline({{0, 0, 4}, {1, 2, 4}, {3, 1, 4}}).release()), AcDb::kPlanar, {0, 0, 1}},
        {"straight spline", CurvePtr(fitSpline({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}).release()), AcDb::kLinear, {}},
        {"twisted spline", CurvePtr(fitSpline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}).release()),
         AcDb::kNonPlanar, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        AcGePlane plane;
        AcDb::Planarity planarity = AcDb::kNonPlanar;
        // The status is eOk for the twisted spline as well: that a curve is not planar is told by
        // planarity, not by a failure.
        ASSERT_EQ(c.curve->getPlane(plane, planarity), Acad::eOk);
        EXPECT_EQ(planarity, c.planarity);
        if (c.normal.length() > 0.0) {
            EXPECT_LT((plane.normal() - c.normal).length(), 1e-12);
        }
        if (planarity != AcDb::kNonPlanar) {
            // The curve lies in the plane it reports.
            double s, e;
            c.curve->getStartParam(s);
            c.curve->getEndParam(e);
            for (int i = 0; i <= 4; ++i) {
                AcGePoint3d p;
                c.curve->getPointAtParam(s + (e - s) * i / 4, p);
                EXPECT_NEAR(plane.signedDistanceTo(p), 0.0, 1e-12);
            }
        }
    }
    // A line's plane: its normal when perpendicular to it, else some plane through it.
    AcDbLine climbing(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 0, 5));
    AcGePlane plane;
    AcDb::Planarity planarity;
    ASSERT_EQ(climbing.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kLinear);
    // This line runs along Z, so a plane through it cannot have Z as its normal; its normal must
    // be at right angles to Z, whichever such plane is chosen.
    EXPECT_NEAR(plane.normal().dotProduct(AcGeVector3d::kZAxis), 0.0, 1e-15);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(line(0, 0, nan, 0)->getPlane(plane, planarity), Acad::eOk);
}

TEST(CurveOps, AlignmentRoundTripKeepsEveryClassInPlace)
{
    const AcGePlane tilted(AcGePoint3d(3, -2, 7), AcGeVector3d(0.3, -0.5, 0.8));
    AcGePoint3d o, xo;
    AcGeVector3d u, v, xu, xv;
    tilted.getCoordSystem(o, u, v);
    AcGePlane::kXYPlane.getCoordSystem(xo, xu, xv);
    AcGeMatrix3d toXY, fromXY;
    toXY.setToAlignCoordSys(xo, xu, xv, AcGeVector3d::kZAxis, o, u, v, tilted.normal());
    // The same two frames with their places swapped, which makes this the inverse of toXY.
    fromXY.setToAlignCoordSys(o, u, v, tilted.normal(), xo, xu, xv, AcGeVector3d::kZAxis);
    for (const Named& k : everyKind()) {
        SCOPED_TRACE(k.name);
        const CurvePtr c = k.make();
        const CurvePtr ref = k.make();
        AcRxClass* cls = c->isA();
        ASSERT_EQ(c->transformBy(toXY), Acad::eOk); // into the tilted plane
        EXPECT_EQ(c->isA(), cls);
        AcGePlane plane;
        AcDb::Planarity planarity;
        c->getPlane(plane, planarity);
        // The line reports kLinear and is left out: many planes contain it, so the one it gives
        // need not be the tilted one.
        if (planarity == AcDb::kPlanar) {
            EXPECT_TRUE(plane.isCoplanarTo(tilted));
        }
        EXPECT_NEAR(length(*c), length(*ref), 1e-9 * length(*ref));
        ASSERT_EQ(c->transformBy(fromXY), Acad::eOk); // and back
        // Back on the XY plane the normal is the world Z axis exactly, not
        // merely to rounding, so that the curve's own coordinates are exact.
        c->getPlane(plane, planarity);
        if (planarity == AcDb::kPlanar) {
            EXPECT_EQ(plane.normal(), AcGeVector3d::kZAxis);
        }
        double s, e, rs, re;
        c->getStartParam(s);
        c->getEndParam(e);
        ref->getStartParam(rs);
        ref->getEndParam(re);
        // Points are matched by their fraction of each curve's own range, not by equal parameters,
        // because an arc's angles may be counted from another direction after the round trip.
        for (int i = 0; i <= 8; ++i) {
            AcGePoint3d p, q;
            c->getPointAtParam(s + (e - s) * i / 8, p);
            ref->getPointAtParam(rs + (re - rs) * i / 8, q);
            EXPECT_LT(p.distanceTo(q), 1e-9) << i;
        }
    }
}

TEST(CurveOps, TransformedCurvesHoldTheTransformedPoints)
{
    AcGeMatrix3d turn, mirror, scale;
    turn.setToRotation(0.7, AcGeVector3d(1, 2, 2), AcGePoint3d(5, -3, 1));
    mirror.setToIdentity();
    mirror.entry[0][0] = -1.0; // x -> -x: turns arcs the other way
    // Together with the -1 this gives x -> 4 - x, a mirror in the plane x = 2: x = 1 goes to 3.
    mirror.entry[0][3] = 4.0;
    // Distances from (1, 1, 0) grow 2.5 times, so (3, 1, 0) goes to (6, 1, 0).
    scale.setToScaling(2.5, AcGePoint3d(1, 1, 0));
    const struct {
        const char* name;
        AcGeMatrix3d m;
        double factor;
    } cases[] = {{"rotation", turn, 1.0}, {"mirror", mirror, 1.0}, {"uniform scale", scale, 2.5}};
    for (const auto& mc : cases) {
        for (const Named& k : everyKind()) {
            SCOPED_TRACE(std::string(mc.name) + ", " + k.name);
            const CurvePtr c = k.make();
            const CurvePtr moved = k.make();
            ASSERT_EQ(moved->transformBy(mc.m), Acad::eOk);
            EXPECT_NEAR(length(*moved), mc.factor * length(*c), 1e-9 * length(*moved));
            double s, e;
            c->getStartParam(s);
            c->getEndParam(e);
            for (int i = 0; i <= 12; ++i) {
                AcGePoint3d p;
                c->getPointAtParam(s + (e - s) * i / 12.0, p);
                p.transformBy(mc.m);
                double t;
                // Only membership is asked for, not the parameter, since a mirrored arc may run
                // through its points in another order. Together with the length check this fixes
                // the shape without fixing the parameters.
                EXPECT_EQ(moved->getParamAtPoint(p, t), Acad::eOk) << i;
            }
        }
    }
    // A transformation that does not keep circles circles is refused.
    AcGeMatrix3d shear;
    // Here x becomes x + 0.5 y, so of the unit circle (1, 0) stays at distance 1 from the center
    // while (0, 1) goes to (0.5, 1), at about 1.118: an ellipse, which a circle object cannot
    // hold.
    shear.entry[0][1] = 0.5;
    auto c = circle(0, 0, 1);
    EXPECT_NE(c->transformBy(shear), Acad::eOk);
}

TEST(CurveOps, BadInputGivesAFailureStatus)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double t;
    AcGePoint3d p;
    AcDbVoidPtrArray pieces;
    // Building a curve from NaN is allowed; the failure status comes from the first operation on
    // it.
    EXPECT_NE(line(0, 0, nan, 0)->getEndParam(t), Acad::eOk);
    EXPECT_NE(line(0, 0, 1, 0)->getPointAtParam(nan, p), Acad::eOk);
    EXPECT_NE(line(0, 0, 1, 0)->getParamAtPoint(AcGePoint3d(nan, 0, 0), t), Acad::eOk);
    EXPECT_NE(line(0, 0, 1, 0)->getSplitCurves(AcGeDoubleArray{nan}, pieces), Acad::eOk);
    EXPECT_NE(arc(0, 0, nan, 0, 1)->getPointAtParam(0.5, p), Acad::eOk);
    EXPECT_NE(circle(0, 0, 1)->getParamAtDist(nan, t), Acad::eOk);
    EXPECT_NE(pline({{0, 0}, {1, 0}})->getDistAtParam(nan, t), Acad::eOk);
    // The refused split must leave the list empty, as this array, unlike Pieces, frees nothing.
    EXPECT_EQ(pieces.length(), 0);
    AcDbSpline nullSpline;
    EXPECT_TRUE(nullSpline.isNull());
    EXPECT_NE(nullSpline.getStartParam(t), Acad::eOk);
    AcDbPolyline empty;
    EXPECT_NE(empty.getPointAtParam(0.0, p), Acad::eOk);
    // Knots that decrease make no curve, nor an inner knot repeated more
    // than the degree (the curve would fall apart there).
    EXPECT_TRUE(nurbs(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 0.5, 1})->isNull());
    EXPECT_TRUE(nurbs(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 1, 1, 2, 2})->isNull());
    // The counterpart of the case before: the same points and degree, but each inner knot occurs
    // once, so the refusal there is due to the repeated knot 1.
    EXPECT_FALSE(nurbs(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {0, 0, 1, 2, 3, 3})->isNull());
    AcGeMatrix3d m;
    m.entry[0][0] = nan;
    EXPECT_NE(line(0, 0, 1, 0)->transformBy(m), Acad::eOk);
}

TEST(CurveOps, SplineDataRoundTrips)
{
    auto fs = fitSpline({{0, 0, 0}, {3, 4, 0}, {7, 1, 0}}, AcGeVector3d(1, 0, 0), AcGeVector3d(0, -1, 0));
    ASSERT_TRUE(fs->hasFitData());
    AcGePoint3dArray fit;
    int degree;
    double fitTol;
    Adesk::Boolean tangents;
    AcGeVector3d t0, t1;
    ASSERT_EQ(fs->getFitData(fit, degree, fitTol, tangents, t0, t1), Acad::eOk);
    EXPECT_EQ(fit.length(), 3);
    EXPECT_TRUE(tangents);
    EXPECT_EQ(t1, AcGeVector3d(0, -1, 0));
    // Rebuilt from its NURBS data, a spline is the same curve.
    Adesk::Boolean rational, closed, periodic;
    AcGePoint3dArray ctrl;
    AcGeDoubleArray knots, weights;
    double ctol, ktol;
    ASSERT_EQ(fs->getNurbsData(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol), Acad::eOk);
    // The data goes back in just as it came out, tolerances included. The copy has the shape but
    // no fit data, since it was built from control points.
    AcDbSpline copy(degree, rational, closed, periodic, ctrl, knots, weights, ctol, ktol);
    ASSERT_FALSE(copy.isNull());
    EXPECT_FALSE(copy.hasFitData());
    // 0.125 is exact in binary, so t reaches 1.0 itself and the end of the curve is the ninth
    // sample. Both curves are read at the same parameter, so their parameters must agree and not
    // just their shapes.
    for (double t = 0.0; t <= 1.0; t += 0.125) {
        double s, e;
        fs->getStartParam(s);
        fs->getEndParam(e);
        AcGePoint3d p, q;
        fs->getPointAtParam(s + (e - s) * t, p);
        copy.getPointAtParam(s + (e - s) * t, q);
        EXPECT_LT(p.distanceTo(q), 1e-12);
    }
}

TEST(CurveOps, OperationDelayIsObeyed)
{
    TestHost::setCurveOperationDelay(std::chrono::microseconds(2000));
    const auto start = std::chrono::steady_clock::now();
    double t;
    line(0, 0, 1, 0)->getEndParam(t);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The delay outlives this test, so it is set back to zero before the check and later tests run
    // at full speed.
    TestHost::setCurveOperationDelay(std::chrono::microseconds(0));
    // Only a lower bound is checked, since a busy machine can make the wait longer.
    EXPECT_GE(waited, std::chrono::microseconds(2000));
}

} // namespace

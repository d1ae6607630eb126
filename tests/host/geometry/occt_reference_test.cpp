// The spline kernel against OpenCASCADE on random cases with fixed seeds:
// evaluation, arc length, parameter at distance, intersections with
// segments, arcs and other splines, and split pieces that evaluate like the
// stretch they came from. OpenCASCADE is a native test dependency only.
#include <gtest/gtest.h>

#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include <iostream>
#include <random>

#include "curve_builders.h"

using namespace geomtest;

namespace {

// One description from which both the host's spline and OpenCASCADE's are built, so that the two
// kernels get the same numbers.
struct RandomSpline {
    int degree;
    std::vector<AcGePoint3d> poles;
    std::vector<double> knots; // flat, clamped
    std::vector<double> weights; // empty: not rational
};

// Draws a clamped spline of degree 2 to 5 with up to five interior knots. The knot count must be
// poles + degree + 1: degree 3 with two extra poles gives 6 poles, 2 interior knots and 4 + 2 + 4
// = 10 knots.
RandomSpline randomSpline(std::mt19937_64& rng, bool planar, bool rational)
{
    std::uniform_real_distribution<double> coord(-10.0, 10.0), unit(0.0, 1.0), weight(0.5, 2.0);
    std::uniform_int_distribution<int> degreeOf(2, 5), extra(0, 5);
    RandomSpline s;
    s.degree = degreeOf(rng);
    const int n = s.degree + 1 + extra(rng);
    for (int i = 0; i < n; ++i)
        s.poles.emplace_back(coord(rng), coord(rng), planar ? 0.0 : coord(rng));
    // The parameter range ends somewhere between 1 and 5, so that code taking it to be 0 to 1
    // would show.
    const double scale = 1.0 + 4.0 * unit(rng);
    std::vector<double> interior;
    for (int i = 0; i < n - s.degree - 1; ++i)
        interior.push_back(unit(rng) * scale);
    // The draws come in any order, but a knot vector must not decrease.
    std::sort(interior.begin(), interior.end());
    s.knots.assign(s.degree + 1, 0.0);
    s.knots.insert(s.knots.end(), interior.begin(), interior.end());
    s.knots.insert(s.knots.end(), s.degree + 1, scale);
    if (rational)
        for (int i = 0; i < n; ++i)
            s.weights.push_back(weight(rng));
    return s;
}

// Turns the flat knots into OpenCASCADE's form, distinct values with multiplicities: 0 0 0 0.4 1 1
// 1 becomes 0, 0.4, 1 with 3, 1, 3. Exact comparison is enough, because the repeated end knots are
// copies of one value. Both arrays are allocated here and belong to the caller, who must delete
// them.
void flatKnots(const std::vector<double>& flat, TColStd_Array1OfReal*& knots, TColStd_Array1OfInteger*& mults)
{
    std::vector<double> k;
    std::vector<int> m;
    for (double v : flat) {
        if (!k.empty() && k.back() == v)
            ++m.back();
        else {
            k.push_back(v);
            m.push_back(1);
        }
    }
    knots = new TColStd_Array1OfReal(1, static_cast<int>(k.size()));
    mults = new TColStd_Array1OfInteger(1, static_cast<int>(k.size()));
    for (size_t i = 0; i < k.size(); ++i) {
        // OpenCASCADE's arrays were created with a lower bound of 1, hence the shift of the index.
        knots->SetValue(static_cast<int>(i) + 1, k[i]);
        mults->SetValue(static_cast<int>(i) + 1, m[i]);
    }
}

Handle(Geom_BSplineCurve) occt3d(const RandomSpline& s)
{
    TColgp_Array1OfPnt poles(1, static_cast<int>(s.poles.size()));
    TColStd_Array1OfReal weights(1, static_cast<int>(s.poles.size()));
    for (size_t i = 0; i < s.poles.size(); ++i) {
        poles.SetValue(static_cast<int>(i) + 1, gp_Pnt(s.poles[i].x, s.poles[i].y, s.poles[i].z));
        // A spline without weights gets 1.0 for each pole, which describes the same polynomial
        // curve and lets one constructor serve both kinds.
        weights.SetValue(static_cast<int>(i) + 1, s.weights.empty() ? 1.0 : s.weights[i]);
    }
    TColStd_Array1OfReal* knots;
    TColStd_Array1OfInteger* mults;
    flatKnots(s.knots, knots, mults);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, weights, *knots, *mults, s.degree);
    // The curve keeps its own copy of the knots and multiplicities, so the arrays from flatKnots
    // can go at once.
    delete knots;
    delete mults;
    return c;
}

// The plane counterpart of occt3d, needed because the intersector works on 2D curves. It drops z,
// so it stands for the same curve only when the spline was drawn planar.
Handle(Geom2d_BSplineCurve) occt2d(const RandomSpline& s)
{
    TColgp_Array1OfPnt2d poles(1, static_cast<int>(s.poles.size()));
    TColStd_Array1OfReal weights(1, static_cast<int>(s.poles.size()));
    for (size_t i = 0; i < s.poles.size(); ++i) {
        poles.SetValue(static_cast<int>(i) + 1, gp_Pnt2d(s.poles[i].x, s.poles[i].y));
        weights.SetValue(static_cast<int>(i) + 1, s.weights.empty() ? 1.0 : s.weights[i]);
    }
    TColStd_Array1OfReal* knots;
    TColStd_Array1OfInteger* mults;
    flatKnots(s.knots, knots, mults);
    Handle(Geom2d_BSplineCurve) c = new Geom2d_BSplineCurve(poles, weights, *knots, *mults, s.degree);
    delete knots;
    delete mults;
    return c;
}

std::unique_ptr<AcDbSpline> ours(const RandomSpline& s) { return nurbs(s.degree, s.poles, s.knots, s.weights); }

double dist(const AcGePoint3d& p, const gp_Pnt& q) { return std::hypot(p.x - q.X(), p.y - q.Y(), p.z - q.Z()); }

TEST(OcctReference, EvaluationArcLengthAndParameterAtDistance)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        // Planar and rational alternate with periods 2 and 3, so six cases in a row cover each
        // combination of the two.
        const RandomSpline rs = randomSpline(rng, /*planar=*/i % 2 == 0, /*rational=*/i % 3 == 0);
        const auto s = ours(rs);
        ASSERT_FALSE(s->isNull());
        const Handle(Geom_BSplineCurve) c = occt3d(rs);
        double t0, t1;
        s->getStartParam(t0);
        s->getEndParam(t1);
        ASSERT_DOUBLE_EQ(t0, c->FirstParameter());
        ASSERT_DOUBLE_EQ(t1, c->LastParameter());
        GeomAdaptor_Curve adaptor(c);
        const double total = GCPnts_AbscissaPoint::Length(adaptor, t0, t1, 1e-12);
        // Lengths are compared relative to the total, as the size of the curves varies from case
        // to case.
        EXPECT_NEAR(length(*s), total, 1e-9 * total);
        for (int k = 0; k < 10; ++k) {
            const double t = t0 + (t1 - t0) * unit(rng);
            AcGePoint3d p;
            ASSERT_EQ(s->getPointAtParam(t, p), Acad::eOk);
            // The poles lie within a coordinate range 20 wide, so this allows an error of 1e-12 of
            // that width, or 2e-11.
            EXPECT_LT(dist(p, c->Value(t)), 1e-12 * 20.0);
            double d;
            ASSERT_EQ(s->getDistAtParam(t, d), Acad::eOk);
            EXPECT_NEAR(d, GCPnts_AbscissaPoint::Length(adaptor, t0, t, 1e-12), 1e-9 * total);
            // The parameter at a distance: the point there, OpenCASCADE's way.
            const double want = total * unit(rng);
            double u;
            ASSERT_EQ(s->getParamAtDist(want, u), Acad::eOk);
            GCPnts_AbscissaPoint ap(1e-12, adaptor, want, t0);
            ASSERT_TRUE(ap.IsDone());
            AcGePoint3d q;
            s->getPointAtParam(u, q);
            // The points are compared rather than the parameters: where the curve moves slowly
            // with its parameter, a tiny error in length makes a large one in the parameter though
            // the place is the same.
            EXPECT_LT(dist(q, c->Value(ap.Parameter())), 1e-8 * total);
        }
    }
}

struct Meeting {
    AcGePoint3d p;
    double ta = 0.0, tb = 0.0; // its parameters on the two curves
};

// Intersects the two curves and asks each for its parameter at every point found, which also
// checks that each curve accepts the point as its own. The checks are EXPECT because ASSERT
// returns without a value and cannot be used in a function that returns one.
std::vector<Meeting> meet(const AcDbCurve& a, const AcDbCurve& b)
{
    AcGePoint3dArray pts;
    EXPECT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, pts), Acad::eOk);
    std::vector<Meeting> out;
    for (const AcGePoint3d& p : pts) {
        Meeting m{p};
        EXPECT_EQ(a.getParamAtPoint(p, m.ta), Acad::eOk);
        EXPECT_EQ(b.getParamAtPoint(p, m.tb), Acad::eOk);
        out.push_back(m);
    }
    return out;
}

// Every meeting point OpenCASCADE finds is ours, and every point of ours
// that it does not list is where its curves are at our parameters all the
// same (its intersector misses some crossings of high-degree splines).
int expectSamePoints(const std::vector<Meeting>& mine, const std::vector<gp_Pnt2d>& theirs,
                     const Handle(Geom2d_Curve)& a, const Handle(Geom2d_Curve)& b, double tol)
{
    for (const gp_Pnt2d& q : theirs) {
        // Starting from infinity makes the check fail when our list is empty but OpenCASCADE's is
        // not.
        double best = INFINITY;
        for (const Meeting& m : mine)
            best = std::min(best, std::hypot(m.p.x - q.X(), m.p.y - q.Y()));
        EXPECT_LT(best, tol) << "OpenCASCADE's point (" << q.X() << ", " << q.Y() << ") is missing";
    }
    int extra = 0;
    for (const Meeting& m : mine) {
        double best = INFINITY;
        for (const gp_Pnt2d& q : theirs)
            best = std::min(best, std::hypot(m.p.x - q.X(), m.p.y - q.Y()));
        // A point that OpenCASCADE lists too needs no further proof; the others must earn their
        // place by the curves themselves.
        if (best < tol)
            continue;
        ++extra;
        const gp_Pnt2d p(m.p.x, m.p.y);
        // Our parameter is put straight into OpenCASCADE's curve, so both must be parametrized
        // alike: splines by the same knots, segments by distance from the start, arcs by angle.
        EXPECT_LT(p.Distance(a->Value(m.ta)), tol) << "(" << m.p.x << ", " << m.p.y << ") is off the first curve";
        EXPECT_LT(p.Distance(b->Value(m.tb)), tol) << "(" << m.p.x << ", " << m.p.y << ") is off the second curve";
    }
    // No two of ours are one point.
    for (size_t i = 0; i < mine.size(); ++i)
        for (size_t j = i + 1; j < mine.size(); ++j)
            EXPECT_GT(mine[i].p.distanceTo(mine[j].p), 1e-9);
    // The count is only for the summary the test prints; extra points that pass the checks above
    // are not failures.
    return extra;
}

// Collects the isolated intersection points, which OpenCASCADE numbers from 1.
std::vector<gp_Pnt2d> occtMeet(const Handle(Geom2d_Curve)& a, const Handle(Geom2d_Curve)& b)
{
    Geom2dAPI_InterCurveCurve inter(a, b, 1e-10);
    std::vector<gp_Pnt2d> pts;
    for (int i = 1; i <= inter.NbPoints(); ++i)
        pts.push_back(inter.Point(i));
    return pts;
}

// Meets each random spline with a segment, an arc and a second spline, checking the points both
// ways through expectSamePoints. The splines are planar, as occt2d requires.
TEST(OcctReference, SplineIntersections)
{
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> coord(-10.0, 10.0), angle(0.0, 6.283185307179586), radius(1.0, 8.0);
    int total = 0, extra = 0;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        const RandomSpline ra = randomSpline(rng, true, i % 2 == 0);
        const RandomSpline rb = randomSpline(rng, true, i % 3 == 0);
        const auto sa = ours(ra);
        const auto sb = ours(rb);
        const Handle(Geom2d_BSplineCurve) ca = occt2d(ra), cb = occt2d(rb);
        // Against a segment.
        const gp_Pnt2d p0(coord(rng), coord(rng)), p1(coord(rng), coord(rng));
        const auto seg = line(p0.X(), p0.Y(), p1.X(), p1.Y());
        // The direction is normalized, so the line's parameter is the distance from p0 and
        // trimming it to 0 and the distance between the points gives exactly the segment.
        Handle(Geom2d_Line) gl = new Geom2d_Line(p0, gp_Dir2d(p1.X() - p0.X(), p1.Y() - p0.Y()));
        Handle(Geom2d_TrimmedCurve) gseg = new Geom2d_TrimmedCurve(gl, 0.0, p0.Distance(p1));
        const std::vector<Meeting> m1 = meet(*sa, *seg);
        SCOPED_TRACE("segment");
        extra += expectSamePoints(m1, occtMeet(ca, gseg), ca, gseg, 1e-8);
        // Against an arc.
        const double cx = coord(rng), cy = coord(rng), r = radius(rng), a0 = angle(rng), a1 = a0 + angle(rng);
        const auto ar = arc(cx, cy, r, a0, a1);
        Handle(Geom2d_Circle) gc = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r);
        Handle(Geom2d_TrimmedCurve) garc = new Geom2d_TrimmedCurve(gc, a0, a1);
        const std::vector<Meeting> m2 = meet(*sa, *ar);
        SCOPED_TRACE("arc");
        extra += expectSamePoints(m2, occtMeet(ca, garc), ca, garc, 1e-8);
        // Against another spline.
        const std::vector<Meeting> m3 = meet(*sa, *sb);
        SCOPED_TRACE("spline");
        extra += expectSamePoints(m3, occtMeet(ca, cb), ca, cb, 1e-8);
        total += static_cast<int>(m1.size() + m2.size() + m3.size());
    }
    EXPECT_GT(total, 100); // the random cases do meet
    std::cout << total << " meeting points, " << extra << " of them missed by OpenCASCADE\n";
}

// Splits each spline at three random parameters and checks that the pieces lie on the original, as
// OpenCASCADE evaluates it, and that their lengths add up to the whole.
TEST(OcctReference, SplitPiecesEvaluateLikeTheirStretch)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const RandomSpline rs = randomSpline(rng, i % 2 == 0, i % 2 == 1);
        const auto s = ours(rs);
        const Handle(Geom_BSplineCurve) c = occt3d(rs);
        double t0, t1;
        s->getStartParam(t0);
        s->getEndParam(t1);
        std::vector<double> cuts{t0 + (t1 - t0) * unit(rng), t0 + (t1 - t0) * unit(rng), t0 + (t1 - t0) * unit(rng)};
        // Sorted so that the cuts are handed over in the order they are met along the curve; three
        // distinct cuts inside the range make four pieces.
        std::sort(cuts.begin(), cuts.end());
        Pieces pieces;
        ASSERT_EQ(s->getSplitCurves(AcGeDoubleArray{cuts[0], cuts[1], cuts[2]}, pieces.items), Acad::eOk);
        ASSERT_EQ(pieces.size(), 4);
        double sum = 0.0;
        for (int k = 0; k < pieces.size(); ++k) {
            const auto* piece = static_cast<const AcDbSpline*>(pieces.at(k));
            double u0, u1;
            piece->getStartParam(u0);
            piece->getEndParam(u1);
            sum += length(*piece);
            // A piece keeps the curve's parameters: it is the stretch.
            for (int j = 0; j <= 8; ++j) {
                // Nine evenly spaced parameters, with both ends of the piece among them, so that
                // the places of the cuts are checked as well.
                const double u = u0 + (u1 - u0) * j / 8.0;
                AcGePoint3d p;
                piece->getPointAtParam(u, p);
                EXPECT_LT(dist(p, c->Value(u)), 1e-11);
            }
        }
        GeomAdaptor_Curve adaptor(c);
        // The pointwise check alone would not notice a gap or an overlap between pieces; the sum
        // of lengths would then differ from the length of the whole curve.
        EXPECT_NEAR(sum, GCPnts_AbscissaPoint::Length(adaptor, t0, t1, 1e-12), 1e-9 * sum);
    }
}

} // namespace

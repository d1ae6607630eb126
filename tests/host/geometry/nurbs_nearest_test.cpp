// The nearest parameter of a NURBS curve to a point gives, to the bit, what
// running every seed's Newton steps one by one gives (the reference below),
// on random curves of several degrees, rational or not, for points on the
// curve, just off it, at piece joints and far from it; and on the cubics of
// unit knot spans whose seeds cycle until their iterations run out.
// Native only: it reaches into the kernel, which the Windows builds keep
// inside the host DLL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/nurbs.h"
#include "host/tolerances.h"
#include "random_nurbs.h"

namespace {

using hostgeom::BezierSpan;
using hostgeom::NearestParam;
using hostgeom::Nurbs;

// Every seed of every near piece refined step by step, nothing kept.
NearestParam NearestOneStepAtATime(const Nurbs& c, const std::vector<BezierSpan>& pieces, const AcGePoint3d& point,
                                   double tol)
{
    constexpr int kSeedsPerPiece = 8;
    double bestD = INFINITY, bestT = c.start();
    for (const BezierSpan& s : pieces) {
        bool near = true;
        double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (const hostgeom::H4& h : s.cp) {
            const double q[3] = {h.x / h.w, h.y / h.w, h.z / h.w};
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], q[a]);
                hi[a] = std::max(hi[a], q[a]);
            }
        }
        const double p[3] = {point.x, point.y, point.z};
        for (int a = 0; a < 3; ++a)
            near = near && p[a] >= lo[a] - tol && p[a] <= hi[a] + tol;
        if (!near)
            continue;
        for (int k = 0; k <= kSeedsPerPiece; ++k) {
            double t = s.u0 + (s.u1 - s.u0) * k / kSeedsPerPiece;
            for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
                AcGeVector3d der[3];
                hostgeom::evalDerivs(c, t, der);
                const AcGeVector3d diff = der[0] - point.asVector();
                const double g = diff.dotProduct(der[1]);
                double h = der[1].lengthSqrd() + diff.dotProduct(der[2]);
                if (!(h > 0.0))
                    h = der[1].lengthSqrd();
                if (!(h > 0.0))
                    break;
                const double nt = std::clamp(t - g / h, s.u0, s.u1);
                const bool still = std::fabs(nt - t) <= HostTol::kNewtonParamStep * (s.u1 - s.u0);
                t = nt;
                if (still)
                    break;
            }
            const double dd = hostgeom::evalPoint(c, t).distanceTo(point);
            if (dd < bestD) {
                bestD = dd;
                bestT = t;
            }
        }
    }
    return {bestT, bestD};
}

bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Points to look for on the curve: on it at random parameters and at its
// knots, moved off it by a few sizes from rounding to far away.
std::vector<AcGePoint3d> PointsAround(std::mt19937_64& rng, const Nurbs& c, int count)
{
    std::uniform_real_distribution<double> param(c.start(), c.end()), unit(-1.0, 1.0);
    const double offsets[] = {0.0, 1e-12, 1e-7, 1e-3, 10.0, 1e3};
    std::vector<AcGePoint3d> points;
    for (int i = 0; i < count; ++i) {
        const double u = i % 4 == 0 ? c.knots[std::min(c.knots.size() - 1, size_t(i) % c.knots.size())] : param(rng);
        const double off = offsets[size_t(i) % std::size(offsets)];
        const AcGePoint3d on = hostgeom::evalPoint(c, std::clamp(u, c.start(), c.end()));
        points.push_back(on + AcGeVector3d(unit(rng), unit(rng), unit(rng)) * off);
    }
    return points;
}

void ExpectSameAsStepByStep(const Nurbs& c, const std::vector<AcGePoint3d>& points, double tol, const char* what)
{
    const std::vector<BezierSpan> pieces = hostgeom::toBezier(c);
    for (const AcGePoint3d& p : points) {
        const NearestParam got = hostgeom::nearestParam(c, pieces, p, tol);
        const NearestParam want = NearestOneStepAtATime(c, pieces, p, tol);
        ASSERT_TRUE(SameBits(got.param, want.param) && SameBits(got.distance, want.distance))
            << what << ", degree " << c.degree << ", tol " << tol << ": point " << p.x << " " << p.y << " " << p.z
            << " gives " << got.param << " at " << got.distance << ", step by step " << want.param << " at "
            << want.distance;
    }
}

TEST(NurbsNearest, GivesTheParameterOfRefiningEachSeedStepByStep)
{
    std::mt19937_64 rng(14);
    int curves = 0;
    for (int degree = 1; degree <= 5; ++degree)
        for (const bool rational : {false, true})
            for (const bool clamped : {true, false})
                for (int k = 0; k < 6; ++k) {
                    const Nurbs c = testnurbs::RandomCurve(rng, degree, rational, clamped);
                    if (!(c.end() > c.start()))
                        continue;
                    const std::vector<AcGePoint3d> points = PointsAround(rng, c, 24);
                    // A tight tolerance keeps one or two pieces; a loose one
                    // sends every seed of most pieces.
                    for (const double tol : {1e-9, 50.0})
                        ExpectSameAsStepByStep(c, points, tol, rational ? "rational" : "polynomial");
                    ++curves;
                }
    EXPECT_GT(curves, 100);
}

TEST(NurbsNearest, GivesTheStepByStepParameterWhereSeedsCycle)
{
    // Cubics of unit spans, as drawn by hand: parameters near 3 have an ulp
    // of half the step limit, so that most seeds never settle.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> turn(-0.7, 0.7);
    for (int k = 0; k < 400; ++k) {
        Nurbs c;
        c.degree = 3;
        double x = 0.0, y = 0.0, heading = 0.0;
        for (int i = 0; i < 8; ++i) {
            c.cp.push_back(hostgeom::H4{x, y, 0.0, 1.0});
            heading += turn(rng);
            x += 15.0 * std::cos(heading);
            y += 15.0 * std::sin(heading);
        }
        c.knots = {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5};
        ExpectSameAsStepByStep(c, PointsAround(rng, c, 40), 1e-9, "walk");
    }
}

} // namespace

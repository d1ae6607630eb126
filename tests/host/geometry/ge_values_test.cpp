// Geometry values: planes and their axes, coplanarity, alignment matrices,
// projection and the global tolerance.
#include <gtest/gtest.h>

#include <random>

#include "host/ge.h"
#include "host/tolerances.h"

namespace {

// Each component is held to tol on its own, and the non-fatal checks let one failure report all
// three. The default suits vectors of about unit length.
void expectNear(const AcGeVector3d& a, const AcGeVector3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(GeTolerance, GlobalDefaultsAreTheHostValues)
{
    EXPECT_EQ(AcGeContext::gTol.equalPoint(), 1e-10);
    EXPECT_EQ(AcGeContext::gTol.equalVector(), 1e-12);
    const AcGePoint3d p(1.0, 2.0, 3.0);
    // The offsets of 0.9e-10 and 1.1e-10 bracket the 1e-10 point tolerance. Doubles near 3 lie
    // about 4e-16 apart, so rounding cannot carry either across the limit.
    EXPECT_TRUE(p.isEqualTo(AcGePoint3d(1.0, 2.0, 3.0 + 0.9e-10)));
    EXPECT_FALSE(p.isEqualTo(AcGePoint3d(1.0, 2.0, 3.0 + 1.1e-10)));
}

TEST(GePlane, AxesFollowTheArbitraryAxisRule)
{
    struct Case {
        AcGeVector3d normal, u, v;
    };
    // The first axis is world Y cross the normal when the normal is close to world Z, otherwise
    // world Z cross the normal; the second is normal cross first. For (0, 1, 0), Z cross the
    // normal gives (-1, 0, 0), and the normal cross that gives (0, 0, 1).
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        AcGePlane plane;
        // The normal goes in five times too long, so the unit vectors expected below also show
        // that the plane normalises it.
        plane.set(AcGePoint3d(1, 2, 3), c.normal * 5.0);
        AcGePoint3d o;
        AcGeVector3d u, v;
        plane.getCoordSystem(o, u, v);
        EXPECT_EQ(o, AcGePoint3d(1, 2, 3));
        expectNear(u, c.u);
        expectNear(v, c.v);
        expectNear(plane.normal(), c.normal);
    }
    // The world Z gives the world axes exactly, not merely nearly.
    AcGePlane xy(AcGePoint3d::kOrigin, AcGeVector3d::kZAxis);
    AcGePoint3d o;
    AcGeVector3d u, v;
    xy.getCoordSystem(o, u, v);
    EXPECT_EQ(u, AcGeVector3d::kXAxis);
    EXPECT_EQ(v, AcGeVector3d::kYAxis);
}

TEST(GePlane, CoplanarWithinTheTolerance)
{
    AcGeTol tol;
    tol.setEqualPoint(1e-4);
    tol.setEqualVector(1e-4);
    const AcGePlane base(AcGePoint3d(0, 0, 5), AcGeVector3d(0, 0, 1));
    struct Case {
        const char* name;
        AcGePoint3d origin;
        AcGeVector3d normal;
        bool coplanar;
    };
    // Offset counts along the normal, not between origins, so the first row passes although its
    // origin is over 100 away. The offsets 0.5e-4 and 2e-4 bracket the 1e-4 point tolerance, and
    // the 1e-3 tilt is ten times the vector tolerance.
    const Case cases[] = {
        {"same plane, other origin", {100, -50, 5}, {0, 0, 1}, true},
        {"opposite normal", {3, 3, 5}, {0, 0, -1}, true},
        {"offset within tolerance", {0, 0, 5 + 0.5e-4}, {0, 0, 1}, true},
        {"offset beyond tolerance", {0, 0, 5 + 2e-4}, {0, 0, 1}, false},
        {"heights one apart", {0, 0, 6}, {0, 0, 1}, false},
        {"tilted beyond tolerance", {0, 0, 5}, {1e-3, 0, 1}, false},
        {"perpendicular", {0, 0, 5}, {1, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const AcGePlane other(c.origin, c.normal);
        EXPECT_EQ(bool(other.isCoplanarTo(base, tol)), c.coplanar) << c.name;
    }
}

TEST(GeMatrix, AlignCoordSysRoundTripsAndMapsAxes)
{
    // The fixed seed gives the same planes on each run, so a failure can be repeated.
    std::mt19937_64 rng(2024);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 0; i < 50; ++i) {
        AcGeVector3d n(u(rng), u(rng), u(rng));
        // A vector near zero has no dependable direction to serve as a normal. Skipped draws are
        // not replaced, so fewer than 50 planes may be tried.
        if (n.length() < 0.1)
            continue;
        const AcGePlane plane(AcGePoint3d(u(rng) * 1e3, u(rng) * 1e3, u(rng) * 1e3), n);
        AcGePoint3d o, xo;
        AcGeVector3d pu, pv, xu, xv;
        plane.getCoordSystem(o, pu, pv);
        AcGePlane::kXYPlane.getCoordSystem(xo, xu, xv);
        AcGeMatrix3d to, from;
        to.setToAlignCoordSys(o, pu, pv, plane.normal(), xo, xu, xv, AcGePlane::kXYPlane.normal());
        // Swapping the two frames makes this the inverse of the matrix above, which the round trip
        // below relies on.
        from.setToAlignCoordSys(xo, xu, xv, AcGePlane::kXYPlane.normal(), o, pu, pv, plane.normal());
        AcGePoint3d mapped = o;
        mapped.transformBy(to);
        // Looser than the 1e-12 used for axes, because origins reach 1e3 per coordinate and their
        // rounding error enters through the translation; vectors ignore translation.
        EXPECT_LT(mapped.distanceTo(AcGePoint3d::kOrigin), 1e-9);
        AcGeVector3d mu = pu;
        mu.transformBy(to);
        expectNear(mu, AcGeVector3d::kXAxis);
        AcGePoint3d p(u(rng) * 100, u(rng) * 100, u(rng) * 100);
        AcGePoint3d q = p;
        q.transformBy(to).transformBy(from);
        EXPECT_LT(q.distanceTo(p), 1e-9);
        // Both frames are right-handed and of unit length, so the map is rigid; a mirrored axis
        // would give -1.
        EXPECT_NEAR(to.det(), 1.0, 1e-12);
        EXPECT_TRUE(to.isUniScaledOrtho());
        // inverse() undoes the matrix as well.
        AcGePoint3d r = p;
        r.transformBy(to).transformBy(to.inverse());
        EXPECT_LT(r.distanceTo(p), 1e-9);
    }
}

TEST(GeMatrix, ScalingIsNotARotation)
{
    AcGeMatrix3d m;
    m.setToScaling(2.0);
    EXPECT_TRUE(m.isUniScaledOrtho());
    EXPECT_EQ(m.scale(), 2.0);
    // The first axis now scales by 3 while the other two still scale by 2.
    m.entry[0][0] = 3.0; // no longer uniform
    EXPECT_FALSE(m.isUniScaledOrtho());
    AcGeMatrix3d r;
    r.setToRotation(0.5, AcGeVector3d(1, 2, 3), AcGePoint3d(4, 5, 6));
    AcGePoint3d c(4, 5, 6);
    c.transformBy(r);
    EXPECT_LT(c.distanceTo(AcGePoint3d(4, 5, 6)), 1e-12); // the centre stays
}

TEST(GeMatrix, PlaneAlignmentMapsOriginAndAxes)
{
    AcGeMatrix2d m;
    m.setToAlignCoordSys(AcGePoint2d(1, 2), AcGeVector2d(0, 1), AcGeVector2d(-1, 0), AcGePoint2d::kOrigin,
                         AcGeVector2d::kXAxis, AcGeVector2d::kYAxis);
    // The second point lies one unit from the origin along the frame's first axis (0, 1), so it
    // must map to (1, 0).
    AcGePoint2d o(1, 2), x(1, 3);
    o.transformBy(m);
    x.transformBy(m);
    EXPECT_LT(o.distanceTo(AcGePoint2d(0, 0)), 1e-15);
    EXPECT_LT(x.distanceTo(AcGePoint2d(1, 0)), 1e-15);
    AcGePoint2d back = x;
    back.transformBy(m.inverse());
    EXPECT_LT(back.distanceTo(AcGePoint2d(1, 3)), 1e-15);
}

TEST(GePoint, ProjectAlongADirection)
{
    const AcGePlane plane(AcGePoint3d(0, 0, 5), AcGeVector3d(0, 0, 1));
    // The world origin projected along the normal: the plane's nearest point.
    EXPECT_EQ(AcGePoint3d::kOrigin.project(plane, plane.normal()), AcGePoint3d(0, 0, 5));
    // Along a slanted direction.
    const AcGePoint3d p = AcGePoint3d(1, 0, 0).project(plane, AcGeVector3d(1, 0, 1));
    // Reaching z = 5 from z = 0 along (1, 0, 1) takes five steps, which also move x from 1 to 6.
    EXPECT_LT(p.distanceTo(AcGePoint3d(6, 0, 5)), 1e-12);
    // Parallel to the plane: the point stays.
    EXPECT_EQ(AcGePoint3d(1, 2, 3).project(plane, AcGeVector3d(1, 0, 0)), AcGePoint3d(1, 2, 3));
}

TEST(GeVector, NormalAndParallel)
{
    EXPECT_EQ(AcGeVector3d().normal(), AcGeVector3d()); // zero stays zero
    expectNear(AcGeVector3d(3, 0, 4).normal(), AcGeVector3d(0.6, 0, 0.8));
    // Opposite directions and different lengths still count as parallel.
    EXPECT_TRUE(AcGeVector3d(1, 1, 0).isParallelTo(AcGeVector3d(-2, -2, 0)));
    // The tilt here is only about 7e-7 radians, yet it is already too much.
    EXPECT_FALSE(AcGeVector3d(1, 1, 0).isParallelTo(AcGeVector3d(1, 1, 1e-6)));
    EXPECT_FALSE(AcGeVector3d(1, 0, 0).isParallelTo(AcGeVector3d()));
    // The input is about 0.97 long, so the unit length checked below does not come from the input.
    const AcGeVector3d perp = AcGeVector3d(0.3, -0.2, 0.9).perpVector();
    EXPECT_NEAR(perp.dotProduct(AcGeVector3d(0.3, -0.2, 0.9)), 0.0, 1e-15);
    EXPECT_NEAR(perp.length(), 1.0, 1e-15);
}

} // namespace

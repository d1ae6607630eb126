// A validator over random pairs of every class (fixed seeds): both operand
// orders give bit-identical points, every point lies on both curves (their
// getParamAtPoint accepts it), no point repeats, and a line started on a
// curve (a T-junction) meets it exactly at its start point.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "curve_builders.h"

using namespace geomtest;

namespace {

// Draws random lines, arcs, circles, polylines and fit splines from one seeded generator, so a
// curve depends on every draw made before it. Adding, removing or reordering a call changes all
// later curves of that test. The tests take their curves from here, except the long polyline one,
// which walks its own vertices, and most pass each pair through validate().
class RandomCurves {
public:
    // Curves in a 20 x 20 square whose corner is at (offset, offset).
    explicit RandomCurves(unsigned seed, double offset = 0.0) : rng_(seed), offset_(offset) {}

    CurvePtr any()
    {
        switch (std::uniform_int_distribution<int>(0, 4)(rng_)) {
        case 0:
            return line(pos(), pos(), pos(), pos());
        case 1:
            return arc(pos(), pos(), radius(), angle(), angle());
        case 2:
            return circle(pos(), pos(), radius());
        case 3: {
            std::vector<Vtx> vs;
            const int n = std::uniform_int_distribution<int>(2, 6)(rng_);
            // About half the segments get bulge 0 and are straight. The others get a bulge in [-1,
            // 1), so no arc is more than a half circle, which is bulge 1 in size.
            for (int i = 0; i < n; ++i)
                vs.push_back({pos(), pos(), coin() ? 0.0 : unit(rng_) * 2.0 - 1.0});
            // With two vertices the flag is false and coin() is not called, so that case uses one
            // draw fewer. release() hands the polyline over to the base class pointer.
            return CurvePtr(pline(vs, n > 2 && coin()).release());
        }
        default: {
            std::vector<AcGePoint3d> pts;
            const int n = std::uniform_int_distribution<int>(3, 6)(rng_);
            for (int i = 0; i < n; ++i)
                pts.emplace_back(pos(), pos(), 0.0);
            return CurvePtr(fitSpline(pts).release());
        }
        }
    }

    // A line from a point of c (a T-junction), and that point.
    CurvePtr stemFrom(const AcDbCurve& c, AcGePoint3d& foot)
    {
        double s, e;
        c.getStartParam(s);
        c.getEndParam(e);
        // The foot stays out of the first and last 5% of the parameter range: for a range of 0 to
        // 4 it lies between 0.2 and 3.8. The stem thus starts inside the curve, not at one of its
        // ends.
        c.getPointAtParam(s + (e - s) * (0.05 + 0.9 * unit(rng_)), foot);
        return std::make_unique<AcDbLine>(foot, AcGePoint3d(pos(), pos(), 0.0));
    }

private:
    double pos() { return offset_ + std::uniform_real_distribution<double>(0.0, 20.0)(rng_); }
    double radius() { return std::uniform_real_distribution<double>(1.0, 8.0)(rng_); }
    double angle() { return std::uniform_real_distribution<double>(0.0, 6.283185307179586)(rng_); }
    bool coin() { return unit(rng_) < 0.5; }

    std::mt19937_64 rng_;
    double offset_;
    std::uniform_real_distribution<double> unit{0.0, 1.0};
};

// Callers pass ab empty, and it comes back with the points for their own checks. A failed ASSERT
// leaves only this function, so the caller's loop goes on with its next pair.
void validate(const AcDbCurve& a, const AcDbCurve& b, AcGePoint3dArray& ab)
{
    AcGePoint3dArray ba;
    ASSERT_EQ(a.intersectWith(&b, AcDb::kOnBothOperands, ab), Acad::eOk);
    ASSERT_EQ(b.intersectWith(&a, AcDb::kOnBothOperands, ba), Acad::eOk);
    ASSERT_EQ(ab.length(), ba.length());
    for (int i = 0; i < ab.length(); ++i) {
        // Points are compared index by index, so both operand orders must also list them in the
        // same order.
        EXPECT_TRUE(ab[i] == ba[i]) << "operand order changed point " << i;
        double t;
        EXPECT_EQ(a.getParamAtPoint(ab[i], t), Acad::eOk) << "off the first curve: " << ab[i].x << ", " << ab[i].y;
        EXPECT_EQ(b.getParamAtPoint(ab[i], t), Acad::eOk) << "off the second curve: " << ab[i].x << ", " << ab[i].y;
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(ab[i].isEqualTo(ab[j])) << "point " << i << " repeats point " << j;
    }
}

TEST(IntersectRandom, PairsOfEveryClass)
{
    RandomCurves gen(4242);
    int points = 0;
    for (int i = 0; i < 1500; ++i) {
        SCOPED_TRACE(i);
        const CurvePtr a = gen.any();
        const CurvePtr b = gen.any();
        AcGePoint3dArray pts;
        validate(*a, *b, pts);
        points += pts.length();
    }
    // Pairs that do not meet pass validate() with nothing to check. Asking for more than one point
    // per pair on average shows that the run really compared points.
    EXPECT_GT(points, 1500);
}

// Survey-size coordinates, where the absolute tolerance is below double
// resolution (this once made spline arc lengths run without end).
TEST(IntersectRandom, PairsFarFromTheOrigin)
{
    // Doubles near 2.6e6 are about 4.7e-10 apart, and near 1e7 about 1.9e-9.
    for (double offset : {2.6e6, 1e7}) {
        // The same seed for each offset repeats the same draws, so both rounds test the same
        // shapes, moved and rounded differently.
        RandomCurves gen(99, offset);
        for (int i = 0; i < 500; ++i) {
            SCOPED_TRACE(i);
            const CurvePtr a = gen.any();
            const CurvePtr b = gen.any();
            AcGePoint3dArray pts;
            validate(*a, *b, pts);
            AcGePoint3d foot;
            const CurvePtr stem = gen.stemFrom(*a, foot);
            AcGePoint3dArray stemPts;
            validate(*a, *stem, stemPts);
        }
    }
}

// Long polylines (paired through a grid) meet where their segments, taken
// as lines one by one, meet.
TEST(IntersectRandom, LongPolylinesMeetWhereTheirSegmentsMeet)
{
    std::mt19937_64 rng(5150);
    std::uniform_real_distribution<double> step(-3.0, 3.0);
    // Both walks draw from the one rng, so vb continues where va stopped and takes different
    // steps. 400 vertices make 399 segments, which gives 159201 pairs for the loops below.
    auto walk = [&](double x, double y) {
        std::vector<Vtx> vs;
        for (int i = 0; i < 400; ++i) {
            vs.push_back({x, y});
            x += step(rng);
            y += step(rng);
        }
        return vs;
    };
    const std::vector<Vtx> va = walk(0, 0), vb = walk(5, 5);
    auto a = pline(va), b = pline(vb);
    AcGePoint3dArray pts;
    validate(*a, *b, pts);
    std::vector<AcGePoint3d> brute;
    for (size_t i = 0; i + 1 < va.size(); ++i)
        for (size_t j = 0; j + 1 < vb.size(); ++j) {
            AcGePoint3dArray p;
            line(va[i].x, va[i].y, va[i + 1].x, va[i + 1].y)->intersectWith(
                line(vb[j].x, vb[j].y, vb[j + 1].x, vb[j + 1].y).get(), AcDb::kOnBothOperands, p);
            for (const AcGePoint3d& q : p) {
                // A meeting point at a vertex can be found by both segments that share it, so only
                // the first find is kept. Otherwise the count would exceed that of the polylines,
                // which report it once.
                bool seen = false;
                for (const AcGePoint3d& r : brute)
                    seen = seen || r.isEqualTo(q);
                if (!seen)
                    brute.push_back(q);
            }
        }
    ASSERT_GT(brute.size(), 20u);
    // Equal counts, with every brute force point found below and no repeats allowed by validate(),
    // leave no room for an extra point.
    EXPECT_EQ(static_cast<size_t>(pts.length()), brute.size());
    for (const AcGePoint3d& q : brute) {
        bool found = false;
        for (const AcGePoint3d& p : pts)
            found = found || p.distanceTo(q) <= 1e-9;
        EXPECT_TRUE(found) << q.x << ", " << q.y;
    }
}

// The kernel keeps no shared state: threads intersecting and measuring the
// same curves at once get what one thread gets.
TEST(IntersectRandom, ThreadsGetWhatOneThreadGets)
{
    RandomCurves gen(8);
    std::vector<CurvePtr> curves;
    for (int i = 0; i < 60; ++i)
        curves.push_back(gen.any());
    auto run = [&](std::vector<AcGePoint3d>& out) {
        for (size_t i = 0; i < curves.size(); ++i) {
            for (size_t j = i + 1; j < curves.size(); ++j) {
                AcGePoint3dArray pts;
                curves[i]->intersectWith(curves[j].get(), AcDb::kOnBothOperands, pts);
                out.insert(out.end(), pts.begin(), pts.end());
            }
            double s = 0.0, e = 0.0, d = -1.0;
            curves[i]->getStartParam(s);
            curves[i]->getEndParam(e);
            EXPECT_EQ(curves[i]->getDistAtParam(0.5 * (s + e), d), Acad::eOk);
            // The length goes in as the x of a point, so one list holds both meeting points and
            // distances in a fixed order: 1770 pairs and 60 distances for 60 curves.
            out.emplace_back(d, 0.0, 0.0);
        }
    };
    std::vector<AcGePoint3d> alone;
    run(alone);
    // Sized before the threads start, because each one holds a reference to its own element. No
    // two threads write to the same list, so no lock is needed.
    std::vector<std::vector<AcGePoint3d>> results(4);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&run, &r] { run(r); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& r : results) {
        ASSERT_EQ(r.size(), alone.size());
        for (size_t k = 0; k < r.size(); ++k)
            EXPECT_TRUE(r[k] == alone[k]) << k;
    }
}

TEST(IntersectRandom, TJunctionsGiveTheStemsStartExactly)
{
    RandomCurves gen(77);
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE(i);
        const CurvePtr a = gen.any();
        AcGePoint3d foot;
        const CurvePtr stem = gen.stemFrom(*a, foot);
        AcGePoint3dArray pts;
        validate(*a, *stem, pts);
        // validate() only shows that the points found are good ones. This search also fails when
        // the junction itself is missing or is a slightly different point.
        bool exact = false;
        for (const AcGePoint3d& p : pts)
            exact = exact || p == foot;
        EXPECT_TRUE(exact) << "the stem's start (" << foot.x << ", " << foot.y << ") is not among the points";
    }
}

} // namespace

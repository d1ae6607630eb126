// Line and circle intersections against CGAL's exact arithmetic on random
// cases with fixed seeds: every meeting point CGAL computes exactly is found
// once, within the tolerance, and nothing else. CGAL (GPL) is a native test
// dependency only; its arrangement code stays in this one translation unit.
#include <gtest/gtest.h>

#include <CGAL/Arr_circle_segment_traits_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Sweep_line_2_algorithms.h>

#include <random>

#include "curve_builders.h"

using namespace geomtest;

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Arr_circle_segment_traits_2<Kernel>;

// One plain description from which both sides build their curves, so CGAL and the kernel start
// from the same doubles. A circle leaves y1 unused.
struct Shape {
    bool isCircle;
    double x0, y0, x1, y1; // a segment's ends, or a circle's centre and (x1) radius
};

std::vector<AcGePoint3d> exactPoints(const std::vector<Shape>& shapes)
{
    std::vector<Traits::Curve_2> curves;
    for (const Shape& s : shapes) {
        if (s.isCircle) {
            // CGAL takes the squared radius. Squaring after the conversion keeps it exact; r * r
            // in doubles could round and describe a slightly different circle.
            const Kernel::FT r(s.x1);
            curves.emplace_back(Kernel::Circle_2(Kernel::Point_2(s.x0, s.y0), r * r));
        } else {
            curves.emplace_back(Kernel::Segment_2(Kernel::Point_2(s.x0, s.y0), Kernel::Point_2(s.x1, s.y1)));
        }
    }
    std::vector<Traits::Point_2> pts;
    Traits traits;
    // With report_endpoints off, the free ends of the segments are not listed as points.
    CGAL::compute_intersection_points(curves.begin(), curves.end(), std::back_inserter(pts), /*report_endpoints=*/false,
                                      traits);
    std::vector<AcGePoint3d> out;
    // The coordinates are rounded to doubles here, after the intersections have been computed
    // exactly.
    for (const Traits::Point_2& p : pts)
        out.emplace_back(CGAL::to_double(p.x()), CGAL::to_double(p.y()), 0.0);
    return out;
}

// Intersects each pair once, so 400 segments make 79,800 calls, and gathers the distinct points. A
// point must also be accepted by getParamAtPoint on both curves; the parameter itself is not used.
std::vector<AcGePoint3d> kernelPoints(const std::vector<Shape>& shapes)
{
    std::vector<CurvePtr> curves;
    for (const Shape& s : shapes)
        curves.push_back(s.isCircle ? circle(s.x0, s.y0, s.x1) : line(s.x0, s.y0, s.x1, s.y1));
    std::vector<AcGePoint3d> out;
    for (size_t i = 0; i < curves.size(); ++i)
        for (size_t j = i + 1; j < curves.size(); ++j) {
            AcGePoint3dArray pts;
            EXPECT_EQ(curves[i]->intersectWith(curves[j].get(), AcDb::kOnBothOperands, pts), Acad::eOk);
            for (const AcGePoint3d& p : pts) {
                double t;
                EXPECT_EQ(curves[i]->getParamAtPoint(p, t), Acad::eOk);
                EXPECT_EQ(curves[j]->getParamAtPoint(p, t), Acad::eOk);
                // Three curves through one point yield it from three pairs, while CGAL reports it
                // once. Without this merging the counts would differ.
                bool seen = false;
                for (const AcGePoint3d& q : out)
                    seen = seen || q.isEqualTo(p);
                if (!seen)
                    out.push_back(p);
            }
        }
    return out;
}

// Looks for a near partner in both directions, which finds missing and surplus points without
// needing the same order. The count is compared as well, because two points close together could
// otherwise share one partner.
void expectSame(const std::vector<AcGePoint3d>& mine, const std::vector<AcGePoint3d>& exact, double tol)
{
    EXPECT_EQ(mine.size(), exact.size());
    for (const AcGePoint3d& e : exact) {
        // Starting from infinity makes an empty list fail for each exact point instead of passing
        // unnoticed.
        double best = INFINITY;
        for (const AcGePoint3d& p : mine)
            best = std::min(best, p.distanceTo(e));
        EXPECT_LT(best, tol) << "exact point (" << e.x << ", " << e.y << ") is missing";
    }
    for (const AcGePoint3d& p : mine) {
        double best = INFINITY;
        for (const AcGePoint3d& e : exact)
            best = std::min(best, p.distanceTo(e));
        EXPECT_LT(best, tol) << "point (" << p.x << ", " << p.y << ") is not a meeting point";
    }
}

// The start lies in the square moved by offset along both axes, and the far end may reach outside
// it by up to length. The three draws are made in the order x, y, angle; changing that order
// changes the cases a seed gives.
std::vector<Shape> randomSegments(std::mt19937_64& rng, int n, double square, double length, double offset)
{
    std::uniform_real_distribution<double> pos(0.0, square), dir(0.0, 6.283185307179586);
    std::vector<Shape> shapes;
    for (int i = 0; i < n; ++i) {
        const double x = offset + pos(rng), y = offset + pos(rng), a = dir(rng);
        shapes.push_back({false, x, y, x + length * std::cos(a), y + length * std::sin(a)});
    }
    return shapes;
}

TEST(CgalReference, RandomSegments)
{
    std::mt19937_64 rng(12345);
    const std::vector<Shape> shapes = randomSegments(rng, 400, 200.0, 20.0, 0.0);
    const std::vector<AcGePoint3d> exact = exactPoints(shapes);
    // Guards against a comparison that passes because there was little to compare.
    EXPECT_GT(exact.size(), 300u);
    expectSame(kernelPoints(shapes), exact, 1e-9);
}

TEST(CgalReference, RandomSegmentsFarFromTheOrigin)
{
    std::mt19937_64 rng(777);
    // Near 2.6e6 neighbouring doubles are about 4.7e-10 apart, so 1e-9 would leave hardly two
    // steps for rounding. That is why this test allows 1e-6.
    const std::vector<Shape> shapes = randomSegments(rng, 200, 100.0, 20.0, 2.6e6);
    const std::vector<AcGePoint3d> exact = exactPoints(shapes);
    EXPECT_GT(exact.size(), 100u);
    expectSame(kernelPoints(shapes), exact, 1e-6);
}

TEST(CgalReference, RandomCirclesAndSegments)
{
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> pos(0.0, 100.0), radius(1.0, 15.0);
    std::vector<Shape> shapes = randomSegments(rng, 80, 100.0, 30.0, 0.0);
    // A braced list is evaluated from left to right, so centre and radius are drawn in a fixed
    // order. As arguments of an ordinary call, their order would be up to the compiler.
    for (int i = 0; i < 80; ++i)
        shapes.push_back({true, pos(rng), pos(rng), radius(rng), 0.0});
    const std::vector<AcGePoint3d> exact = exactPoints(shapes);
    EXPECT_GT(exact.size(), 300u);
    // The 160 shapes are paired without regard to kind, so this covers segments with segments,
    // segments with circles and circles with circles.
    expectSame(kernelPoints(shapes), exact, 1e-9);
}

} // namespace

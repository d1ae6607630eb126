// Evaluations of path elements made faster for the Bezier subdivision give
// to the bit what the plain ones give: the box of a part of a Bezier piece,
// unrolled for pieces of three and four control points, what splitting the
// control points one level at a time gives (the reference below), on random
// rational pieces of two to six points at random parts, at parts touching
// either end and at survey-size coordinates; and the point and derivative
// evaluated together what pointAt and derivAt give, on segments, arcs,
// whole circles and Bezier pieces, at their ends and inside. Native only:
// it reaches into the kernel, which the Windows builds keep inside the host
// DLL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/path.h"

namespace {

using hostgeom::Box2;
using hostgeom::H3;

// De Casteljau at t in place, keeping the part before t or after it.
void SplitOneLevelAtATime(std::vector<H3>& cp, double t, bool keepLeft)
{
    const int n = static_cast<int>(cp.size());
    std::vector<H3> q = cp;
    const double s = 1.0 - t;
    for (int level = 0; level < n; ++level) {
        if (keepLeft)
            cp[level] = q[0];
        else
            cp[n - 1 - level] = q[n - 1 - level];
        for (int i = 0; i < n - 1 - level; ++i)
            q[i] = H3{s * q[i].x + t * q[i + 1].x, s * q[i].y + t * q[i + 1].y, s * q[i].w + t * q[i + 1].w};
    }
}

Box2 PartBoxOneLevelAtATime(const std::vector<H3>& points, double t0, double t1)
{
    std::vector<H3> cp = points;
    if (t1 < 1.0)
        SplitOneLevelAtATime(cp, t1, /*keepLeft=*/true);
    if (t0 > 0.0)
        SplitOneLevelAtATime(cp, t0 / t1, /*keepLeft=*/false);
    Box2 b;
    for (const H3& h : cp)
        b.add(hostgeom::V2{h.x / h.w, h.y / h.w});
    return b;
}

TEST(ElementEval, BezierPartBoxesGiveTheBitsOfSplittingOneLevelAtATime)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0), weight(0.2, 5.0);
    int parts = 0;
    for (const double origin : {0.0, 2.6e6})
        for (int n = 2; n <= 6; ++n)
            for (int k = 0; k < 200; ++k) {
                std::vector<H3> cp;
                for (int i = 0; i < n; ++i) {
                    const double w = k % 2 ? weight(rng) : 1.0;
                    cp.push_back(H3{(origin + 100.0 * unit(rng)) * w, (origin + 100.0 * unit(rng)) * w, w});
                }
                const hostgeom::Element e = hostgeom::makeBezier(cp);
                double t0 = unit(rng), t1 = unit(rng);
                if (t0 > t1)
                    std::swap(t0, t1);
                if (k % 5 == 1)
                    t0 = 0.0;
                if (k % 5 == 2)
                    t1 = 1.0;
                if (!(t1 > t0))
                    continue;
                const Box2 got = hostgeom::boxOf(e, t0, t1), want = PartBoxOneLevelAtATime(cp, t0, t1);
                ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << n << " points, part " << t0 << " to " << t1 << ": " << got.x0 << " " << got.y0 << " "
                    << got.x1 << " " << got.y1 << ", one level at a time " << want.x0 << " " << want.y0 << " "
                    << want.x1 << " " << want.y1;
                ++parts;
            }
    EXPECT_GT(parts, 1900);
}

TEST(ElementEval, PointAndDerivativeTogetherGiveTheBitsOfEachAlone)
{
    std::mt19937_64 rng(9);
    std::uniform_real_distribution<double> unit(0.0, 1.0), coord(-50.0, 50.0), weight(0.2, 5.0);
    std::vector<hostgeom::Element> elements;
    for (int k = 0; k < 50; ++k) {
        const double origin = k % 2 ? 2.6e6 : 0.0;
        const hostgeom::V2 a{origin + coord(rng), coord(rng)}, b{origin + coord(rng), coord(rng)};
        elements.push_back(hostgeom::makeSegment(a, b));
        elements.push_back(hostgeom::makeBulgeSegment(a, b, coord(rng) / 25.0));
        elements.push_back(hostgeom::makeArc(a, 1.0 + unit(rng) * 20.0, coord(rng), 2.0 * coord(rng) / 25.0, false));
        elements.push_back(hostgeom::makeArc(b, 1.0 + unit(rng) * 20.0, coord(rng), 2.0 * 3.14159265358979323846, true));
        std::vector<H3> cp;
        for (int i = 0; i < 2 + k % 5; ++i) {
            const double w = k % 3 ? weight(rng) : 1.0;
            cp.push_back(H3{(origin + coord(rng)) * w, coord(rng) * w, w});
        }
        elements.push_back(hostgeom::makeBezier(cp));
    }
    for (const hostgeom::Element& e : elements)
        for (const double t : {0.0, 1.0, unit(rng), unit(rng), unit(rng), 0.5}) {
            hostgeom::V2 point, deriv;
            hostgeom::pointAndDerivAt(e, t, point, deriv);
            const hostgeom::V2 wantPoint = hostgeom::pointAt(e, t), wantDeriv = hostgeom::derivAt(e, t);
            ASSERT_EQ(std::memcmp(&point, &wantPoint, sizeof point), 0) << "kind " << e.kind << " at " << t;
            ASSERT_EQ(std::memcmp(&deriv, &wantDeriv, sizeof deriv), 0) << "kind " << e.kind << " at " << t;
        }
}

} // namespace

// The stretch of a NURBS curve between two parameters gives, to the bit, the
// curve that copying it, inserting each end to the degree and taking the
// control points and knots on that end's side gives (the reference below),
// on random curves of several degrees, rational or not, clamped or not, for
// stretches inside a span, across many, from either end, and at knots.
// Native only: it reaches into the kernel, which the Windows builds keep
// inside the host DLL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/nurbs.h"
#include "random_nurbs.h"

namespace {

using hostgeom::H4;
using hostgeom::Nurbs;

Nurbs PartByCopies(const Nurbs& c, double u, bool before)
{
    Nurbs q = c;
    hostgeom::insertKnot(q, u, q.degree);
    const int p = q.degree;
    const int l = static_cast<int>(std::upper_bound(q.knots.begin(), q.knots.end(), u) - q.knots.begin()) - 1;
    Nurbs out;
    out.degree = p;
    if (before) {
        out.cp.assign(q.cp.begin(), q.cp.begin() + (l - p + 1));
        out.knots.assign(q.knots.begin(), q.knots.begin() + l + 1);
        out.knots.push_back(u);
    } else {
        out.cp.assign(q.cp.begin() + (l - p), q.cp.end());
        out.knots.push_back(u);
        out.knots.insert(out.knots.end(), q.knots.begin() + (l - p + 1), q.knots.end());
    }
    return out;
}

bool Clamped(const Nurbs& c, bool atStart)
{
    const size_t n = c.cp.size();
    const double end = atStart ? c.knots[c.degree] : c.knots[n];
    for (size_t i = atStart ? 0 : n + 1; i < (atStart ? size_t(c.degree) : c.knots.size()); ++i)
        if (c.knots[i] != end)
            return false;
    return true;
}

Nurbs ExtractByCopies(const Nurbs& c, double a, double b)
{
    Nurbs out = c;
    if (a > c.start() || !Clamped(c, /*atStart=*/true))
        out = PartByCopies(out, a, /*before=*/false);
    if (b < c.end() || !Clamped(out, /*atStart=*/false))
        out = PartByCopies(out, b, /*before=*/true);
    return out;
}

TEST(NurbsExtract, GivesTheStretchOfInsertingEachEndInACopy)
{
    std::mt19937_64 rng(21);
    int stretches = 0;
    for (int degree = 1; degree <= 5; ++degree)
        for (const bool rational : {false, true})
            for (const bool clamped : {true, false})
                for (int k = 0; k < 10; ++k) {
                    const Nurbs c = testnurbs::RandomCurve(rng, degree, rational, clamped);
                    if (!(c.end() > c.start()))
                        continue;
                    std::uniform_real_distribution<double> param(c.start(), c.end());
                    std::uniform_int_distribution<size_t> knot(size_t(degree), c.cp.size());
                    for (int i = 0; i < 12; ++i) {
                        double a = i % 3 == 0 ? c.knots[knot(rng)] : param(rng);
                        double b = i % 4 == 1 ? c.knots[knot(rng)] : param(rng);
                        if (i % 5 == 2)
                            a = c.start();
                        if (i % 5 == 3)
                            b = c.end();
                        if (a > b)
                            std::swap(a, b);
                        if (!(b > a))
                            continue;
                        const Nurbs got = hostgeom::extract(c, a, b), want = ExtractByCopies(c, a, b);
                        ASSERT_EQ(got.degree, want.degree);
                        ASSERT_EQ(got.knots, want.knots) << "degree " << degree << ", " << a << " to " << b;
                        ASSERT_EQ(got.cp.size(), want.cp.size());
                        ASSERT_EQ(std::memcmp(got.cp.data(), want.cp.data(), got.cp.size() * sizeof(H4)), 0)
                            << "degree " << degree << (rational ? " rational" : "") << (clamped ? "" : " unclamped")
                            << ", " << a << " to " << b;
                        ++stretches;
                    }
                }
    EXPECT_GT(stretches, 800);
}

} // namespace

// The conversion of a NURBS curve to Bezier pieces in one pass gives, to the
// bit, the pieces of raising each interior knot in turn with insertKnot (the
// conversion's reference), on random curves of several degrees, with
// repeated knots, weights, and unclamped ends. Native only: it reaches into
// the kernel, which the Windows builds keep inside the host DLL.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "geometry/nurbs.h"
#include "random_nurbs.h"

namespace {

using hostgeom::BezierSpan;
using hostgeom::H4;
using hostgeom::Nurbs;

// The pieces by raising every interior knot to the degree, one at a time.
std::vector<BezierSpan> PiecesOneKnotAtATime(const Nurbs& c)
{
    Nurbs q = hostgeom::extract(c, c.start(), c.end());
    const int p = q.degree;
    std::vector<double> interior;
    for (size_t i = p + 1; i < q.cp.size(); ++i)
        if (q.knots[i] > q.start() && q.knots[i] < q.end() && (interior.empty() || interior.back() != q.knots[i]))
            interior.push_back(q.knots[i]);
    for (double u : interior)
        hostgeom::insertKnot(q, u, p);
    std::vector<double> breaks{q.start()};
    breaks.insert(breaks.end(), interior.begin(), interior.end());
    breaks.push_back(q.end());
    std::vector<BezierSpan> spans;
    for (size_t s = 0; s + 1 < breaks.size(); ++s)
        spans.push_back(BezierSpan{breaks[s], breaks[s + 1],
                                   std::vector<H4>(q.cp.begin() + s * p, q.cp.begin() + s * p + p + 1)});
    return spans;
}

TEST(NurbsPieces, OnePassGivesThePiecesOfInsertingEachKnot)
{
    std::mt19937_64 rng(11);
    int curves = 0;
    for (int degree = 1; degree <= 5; ++degree)
        for (const bool rational : {false, true})
            for (const bool clamped : {true, false})
                for (int k = 0; k < 20; ++k) {
                    const Nurbs c = testnurbs::RandomCurve(rng, degree, rational, clamped);
                    if (!(c.end() > c.start()))
                        continue;
                    const std::vector<BezierSpan> got = hostgeom::toBezier(c);
                    const std::vector<BezierSpan> want = PiecesOneKnotAtATime(c);
                    ASSERT_EQ(got.size(), want.size()) << "degree " << degree;
                    for (size_t s = 0; s < got.size(); ++s) {
                        ASSERT_EQ(got[s].cp.size(), want[s].cp.size());
                        EXPECT_EQ(got[s].u0, want[s].u0);
                        EXPECT_EQ(got[s].u1, want[s].u1);
                        EXPECT_EQ(std::memcmp(got[s].cp.data(), want[s].cp.data(), got[s].cp.size() * sizeof(H4)), 0)
                            << "degree " << degree << (rational ? " rational" : "") << (clamped ? "" : " unclamped")
                            << ", piece " << s;
                    }
                    ++curves;
                }
    EXPECT_GT(curves, 300);
}

} // namespace

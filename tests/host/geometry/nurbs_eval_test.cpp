// Evaluation of NURBS curves, unrolled for the low degrees, gives to the bit
// what the evaluation for any degree gives (the reference below: the
// Cox-de Boor recurrence with the derivatives' coefficients, at run-time
// degree), for points, first and second derivatives (and the first alone,
// and each with a right or wrong guess of the knot span) and the basis
// itself, on random curves of degrees 1 to 7, rational or not, at random
// parameters, at knots and at the ends. Native only: it reaches into the
// kernel, which the Windows builds keep inside the host DLL.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/nurbs.h"
#include "geometry/nurbs_basis.h"
#include "random_nurbs.h"

namespace {

using hostgeom::H4;
using hostgeom::Nurbs;

// Fills ders[k][j] with the k-th derivative at u of the j-th of the degree + 1 basis functions
// that are nonzero on the span. nd may be at most 2 and at most the degree. The span must have
// U[span] < U[span + 1], since every knot difference divided by contains that interval.
void RefBasisDerivs(const Nurbs& c, int span, double u, int nd, double ders[3][Nurbs::kMaxDegree + 1])
{
    const int p = c.degree;
    const std::vector<double>& U = c.knots;
    double ndu[Nurbs::kMaxDegree + 1][Nurbs::kMaxDegree + 1];
    double left[Nurbs::kMaxDegree + 1], right[Nurbs::kMaxDegree + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        // left[j] is the distance from u back to the j-th knot at or before it, right[j] the
        // distance on to the j-th knot after it.
        left[j] = u - U[span + 1 - j];
        right[j] = U[span + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // ndu holds two tables: below the diagonal the knot differences, on and above it the
            // basis values, with column j for degree j. The derivatives below read both. With
            // degree 2, knots 0 0 0 1 1 1, span 2 and u = 0.25, column 1 is 0.75, 0.25 and column
            // 2 is 0.5625, 0.375, 0.0625.
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        ders[0][j] = ndu[j][p];
    if (nd == 0)
        return;
    // Two rows are enough, as the coefficients of order k come only from those of order k - 1: s1
    // names the finished row, s2 the one being filled, and they swap after each order.
    double a[2][Nurbs::kMaxDegree + 1];
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= nd; ++k) {
            double d = 0.0;
            const int rk = r - k, pk = p - k;
            if (r >= k) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // The limits keep rk + j within 0 to pk, the functions of degree p - k that are
            // nonzero on the span. With p = 2, k = 2 and r = 0 they are 2 and 1, so the loop does
            // not run and only the last term below counts.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][k] = -a[s1][k - 1] / ndu[pk + 1][r];
                d += a[s2][k] * ndu[r][pk];
            }
            ders[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The sums above lack the factor p (p - 1) ... that differentiation brings out: for degree 3
    // the first derivatives are multiplied by 3 and the second by 6.
    double factor = p;
    for (int k = 1; k <= nd; ++k) {
        for (int j = 0; j <= p; ++j)
            ders[k][j] *= factor;
        factor *= (p - k);
    }
}

// Sums the weighted control points and divides by the weight once, at the end. The test compares
// bits, so the order of these operations is part of the reference.
AcGePoint3d RefPoint(const Nurbs& c, double u)
{
    const int span = hostgeom::findSpan(c, u);
    double N[3][Nurbs::kMaxDegree + 1];
    RefBasisDerivs(c, span, u, 0, N);
    H4 s{0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j <= c.degree; ++j) {
        const H4& h = c.cp[span - c.degree + j];
        s.x += N[0][j] * h.x;
        s.y += N[0][j] * h.y;
        s.z += N[0][j] * h.z;
        s.w += N[0][j] * h.w;
    }
    return {s.x / s.w, s.y / s.w, s.z / s.w};
}

void RefDerivs(const Nurbs& c, double u, AcGeVector3d out[3])
{
    const int span = hostgeom::findSpan(c, u);
    // A curve of degree 1 has no second basis derivatives; h[2] then stays zero, and the second
    // derivative comes only from the changing weight.
    const int nd = std::min(2, c.degree);
    double N[3][Nurbs::kMaxDegree + 1];
    RefBasisDerivs(c, span, u, nd, N);
    H4 h[3];
    for (int k = 0; k < 3; ++k)
        h[k] = H4{0.0, 0.0, 0.0, 0.0};
    for (int k = 0; k <= nd; ++k)
        for (int j = 0; j <= c.degree; ++j) {
            const H4& q = c.cp[span - c.degree + j];
            h[k].x += N[k][j] * q.x;
            h[k].y += N[k][j] * q.y;
            h[k].z += N[k][j] * q.z;
            h[k].w += N[k][j] * q.w;
        }
    // C = A / w, C' = (A' - w' C) / w, C'' = (A'' - 2 w' C' - w'' C) / w.
    const double w = h[0].w;
    const AcGeVector3d C(h[0].x / w, h[0].y / w, h[0].z / w);
    const AcGeVector3d A1(h[1].x, h[1].y, h[1].z), A2(h[2].x, h[2].y, h[2].z);
    const AcGeVector3d C1 = (A1 - C * h[1].w) / w;
    const AcGeVector3d C2 = (A2 - C1 * (2.0 * h[1].w) - C * h[2].w) / w;
    out[0] = C;
    out[1] = C1;
    out[2] = C2;
}

// Compares representations, not values: 0.0 and -0.0 differ here, while two NaNs with the same
// bits are equal. Callers pass the address of x with n = 3, which relies on x, y and z lying next
// to each other.
bool SameBits(const double* x, const double* y, size_t n) { return std::memcmp(x, y, n * sizeof(double)) == 0; }

TEST(NurbsEval, LowDegreesGiveTheBitsOfTheEvaluationForAnyDegree)
{
    std::mt19937_64 rng(7);
    int checked = 0;
    for (int degree = 1; degree <= 7; ++degree)
        for (const bool rational : {false, true})
            for (int k = 0; k < 8; ++k) {
                const Nurbs c = testnurbs::RandomCurve(rng, degree, rational, /*clamped=*/k % 2 == 0);
                // An empty parameter range leaves nothing to sample, so such a curve is left out;
                // the count at the end guards against leaving out too many.
                if (!(c.end() > c.start()))
                    continue;
                std::uniform_real_distribution<double> param(c.start(), c.end());
                std::vector<double> us{c.start(), c.end()};
                // An unclamped curve has knots outside its parameter range, which the clamp turns
                // into the ends.
                for (double u : c.knots)
                    us.push_back(std::clamp(u, c.start(), c.end()));
                for (int i = 0; i < 40; ++i)
                    us.push_back(param(rng));
                for (const double u : us) {
                    const AcGePoint3d got = hostgeom::evalPoint(c, u), want = RefPoint(c, u);
                    ASSERT_TRUE(SameBits(&got.x, &want.x, 3)) << "point, degree " << degree << " at " << u;
                    AcGeVector3d gotD[3], wantD[3];
                    hostgeom::evalDerivs(c, u, gotD);
                    RefDerivs(c, u, wantD);
                    for (int d = 0; d < 3; ++d)
                        ASSERT_TRUE(SameBits(&gotD[d].x, &wantD[d].x, 3))
                            << "derivative " << d << ", degree " << degree << " at " << u;
                    // With a guess of the knot span, right or wrong.
                    const int span = hostgeom::findSpan(c, u);
                    // A valid span lies between the degree and the number of control points less
                    // one, so -1, 0 and the number of control points are guesses out of range, and
                    // the neighbours of the span are near misses.
                    for (const int hint : {span, span - 1, span + 1, -1, 0, c.numControlPoints()}) {
                        const AcGePoint3d hinted = hostgeom::evalPoint(c, u, hint);
                        ASSERT_TRUE(SameBits(&hinted.x, &want.x, 3)) << "point, span guess " << hint << " at " << u;
                        AcGeVector3d hintedD[3];
                        hostgeom::evalDerivs(c, u, hintedD, hint);
                        for (int d = 0; d < 3; ++d)
                            ASSERT_TRUE(SameBits(&hintedD[d].x, &wantD[d].x, 3))
                                << "derivative " << d << ", span guess " << hint << " at " << u;
                        const AcGeVector3d first = hostgeom::evalFirstDeriv(c, u, hint);
                        ASSERT_TRUE(SameBits(&first.x, &wantD[1].x, 3))
                            << "first derivative alone, span guess " << hint << ", degree " << degree << " at " << u;
                    }
                    // Each order is asked for on its own, so that a shorter request is checked
                    // too. Only degree + 1 entries of a row are compared, as the rest are never
                    // written.
                    for (int nd = 0; nd <= std::min(2, degree); ++nd) {
                        double gotN[3][Nurbs::kMaxDegree + 1], wantN[3][Nurbs::kMaxDegree + 1];
                        hostgeom::basisDerivs(c, span, u, nd, gotN);
                        RefBasisDerivs(c, span, u, nd, wantN);
                        for (int r = 0; r <= nd; ++r)
                            ASSERT_TRUE(SameBits(gotN[r], wantN[r], size_t(degree) + 1))
                                << "basis derivative " << r << ", degree " << degree << " at " << u;
                    }
                    ++checked;
                }
            }
    // Without skipped curves there are 112, each with at least 42 parameters, or 4704 checks; the
    // bound leaves room for some skips but not for a test that hardly runs.
    EXPECT_GT(checked, 3000);
}

} // namespace

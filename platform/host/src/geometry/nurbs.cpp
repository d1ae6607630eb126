// NURBS evaluation (basis functions and their derivatives by the Cox-de Boor
// recurrence, unrolled for degrees up to 5), knot insertion (Boehm's
// algorithm in homogeneous coordinates), extraction, joining and Bezier
// decomposition. Arc length is in nurbs_length.cpp, fit-point interpolation
// in nurbs_interpolate.cpp, the nearest parameter to a point in
// nurbs_nearest.cpp.
#include <algorithm>
#include <cmath>

#include "geometry/nurbs.h"
#include "geometry/nurbs_basis.h"

namespace hostgeom {

bool Nurbs::isRational() const
{
    for (const H4& h : cp)
        if (h.w != cp.front().w)
            return true;
    return false;
}

bool makeNurbs(int degree, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, Nurbs& out)
{
    if (nurbsDataProblem(degree, points, knots, weights))
        return false;
    const int n = points.length();
    Nurbs c;
    c.degree = degree;
    c.knots.assign(knots.begin(), knots.end());
    c.cp.resize(n);
    for (int i = 0; i < n; ++i) {
        const AcGePoint3d& p = points[i];
        const double w = weights.isEmpty() ? 1.0 : weights[i];
        c.cp[i] = H4{p.x * w, p.y * w, p.z * w, w};
    }
    out = std::move(c);
    return true;
}

int findSpan(const Nurbs& c, double u)
{
    const int n = c.numControlPoints(), p = c.degree;
    const std::vector<double>& U = c.knots;
    if (u >= U[n]) {
        int k = n - 1;
        while (k > p && !(U[k] < U[k + 1]))
            --k;
        return k;
    }
    if (u <= U[p]) {
        int k = p;
        while (k < n - 1 && !(U[k] < U[k + 1]))
            ++k;
        return k;
    }
    int lo = p, hi = n;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (u < U[mid])
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

namespace {

// The basis functions and the evaluations for one degree: P is the degree
// when it is known at compile time (the common low degrees, whose loops the
// compiler then unrolls), 0 for any degree, read from the curve. Both run
// the same operations in the same order, so the values are the same to the
// bit whichever is used.
template <int P>
struct Basis {
    static constexpr int kSize = P > 0 ? P + 1 : Nurbs::kMaxDegree + 1;

    static int degreeOf(const Nurbs& c) { return P > 0 ? P : c.degree; }

    static void derivs(const Nurbs& c, int span, double u, int nd, double ders[3][Nurbs::kMaxDegree + 1])
    {
        const int p = degreeOf(c);
        const double* U = c.knots.data();
        // Every entry read is written first; the zeros are for GCC, which
        // cannot see that through the unrolled loops.
        double ndu[kSize][kSize] = {};
        double left[kSize], right[kSize];
        ndu[0][0] = 1.0;
        for (int j = 1; j <= p; ++j) {
            left[j] = u - U[span + 1 - j];
            right[j] = U[span + j] - u;
            double saved = 0.0;
            for (int r = 0; r < j; ++r) {
                ndu[j][r] = right[r + 1] + left[j - r];
                const double temp = ndu[r][j - 1] / ndu[j][r];
                ndu[r][j] = saved + right[r + 1] * temp;
                saved = left[j - r] * temp;
            }
            ndu[j][j] = saved;
        }
        for (int j = 0; j <= p; ++j)
            ders[0][j] = ndu[j][p];
        // Derivatives above the degree are zero.
        for (int k = p + 1; k <= nd; ++k)
            std::fill(ders[k], ders[k] + p + 1, 0.0);
        nd = std::min(nd, p);
        if (nd == 0)
            return;
        double a[2][kSize > 3 ? kSize : 3] = {}; // a[.][k] for derivatives up to 2 of any degree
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
        double factor = p;
        for (int k = 1; k <= nd; ++k) {
            for (int j = 0; j <= p; ++j)
                ders[k][j] *= factor;
            factor *= (p - k);
        }
    }

    // The homogeneous point and its derivatives up to order nd (at most 2
    // and the degree) as sums over the control points; h[k] for k > nd are
    // zero.
    static void sums(const Nurbs& c, int span, double u, int nd, H4 h[3])
    {
        const int p = degreeOf(c);
        double N[3][Nurbs::kMaxDegree + 1];
        derivs(c, span, u, nd, N);
        for (int k = 0; k < 3; ++k)
            h[k] = H4{0.0, 0.0, 0.0, 0.0};
        for (int k = 0; k <= nd; ++k)
            for (int j = 0; j <= p; ++j) {
                const H4& q = c.cp[span - p + j];
                h[k].x += N[k][j] * q.x;
                h[k].y += N[k][j] * q.y;
                h[k].z += N[k][j] * q.z;
                h[k].w += N[k][j] * q.w;
            }
    }

    static AcGePoint3d point(const Nurbs& c, int span, double u)
    {
        H4 h[3];
        sums(c, span, u, 0, h);
        return {h[0].x / h[0].w, h[0].y / h[0].w, h[0].z / h[0].w};
    }

    // C = A / w, C' = (A' - w' C) / w, C'' = (A'' - 2 w' C' - w'' C) / w.
    // The first derivative alone leaves out the sums of the second.
    static AcGeVector3d firstDeriv(const Nurbs& c, int span, double u)
    {
        H4 h[3];
        sums(c, span, u, 1, h);
        const double w = h[0].w;
        const AcGeVector3d C(h[0].x / w, h[0].y / w, h[0].z / w);
        const AcGeVector3d A1(h[1].x, h[1].y, h[1].z);
        return (A1 - C * h[1].w) / w;
    }

    static void pointDerivs(const Nurbs& c, int span, double u, AcGeVector3d out[3])
    {
        H4 h[3];
        sums(c, span, u, std::min(2, degreeOf(c)), h);
        const double w = h[0].w;
        const AcGeVector3d C(h[0].x / w, h[0].y / w, h[0].z / w);
        const AcGeVector3d A1(h[1].x, h[1].y, h[1].z), A2(h[2].x, h[2].y, h[2].z);
        const AcGeVector3d C1 = (A1 - C * h[1].w) / w;
        const AcGeVector3d C2 = (A2 - C1 * (2.0 * h[1].w) - C * h[2].w) / w;
        out[0] = C;
        out[1] = C1;
        out[2] = C2;
    }
};

// Calls f with the Basis of the curve's degree.
template <typename F>
auto withBasis(int degree, F f)
{
    switch (degree) {
    case 1:
        return f(Basis<1>{});
    case 2:
        return f(Basis<2>{});
    case 3:
        return f(Basis<3>{});
    case 4:
        return f(Basis<4>{});
    case 5:
        return f(Basis<5>{});
    default:
        return f(Basis<0>{});
    }
}

} // namespace

int findSpan(const Nurbs& c, double u, int hint)
{
    // Strictly inside the domain, the search finds the one span holding u.
    const int n = c.numControlPoints();
    const std::vector<double>& U = c.knots;
    if (hint >= c.degree && hint < n && U[hint] <= u && u < U[hint + 1] && u > U[c.degree] && u < U[n])
        return hint;
    return findSpan(c, u);
}

void basisDerivs(const Nurbs& c, int span, double u, int nd, double ders[3][Nurbs::kMaxDegree + 1])
{
    withBasis(c.degree, [&](auto basis) { decltype(basis)::derivs(c, span, u, nd, ders); });
}

AcGePoint3d evalPoint(const Nurbs& c, double u)
{
    return evalPoint(c, u, -1);
}

AcGePoint3d evalPoint(const Nurbs& c, double u, int spanHint)
{
    const int span = findSpan(c, u, spanHint);
    return withBasis(c.degree, [&](auto basis) { return decltype(basis)::point(c, span, u); });
}

void evalDerivs(const Nurbs& c, double u, AcGeVector3d out[3])
{
    evalDerivs(c, u, out, -1);
}

void evalDerivs(const Nurbs& c, double u, AcGeVector3d out[3], int spanHint)
{
    const int span = findSpan(c, u, spanHint);
    withBasis(c.degree, [&](auto basis) { decltype(basis)::pointDerivs(c, span, u, out); });
}

AcGeVector3d evalFirstDeriv(const Nurbs& c, double u, int spanHint)
{
    const int span = findSpan(c, u, spanHint);
    return withBasis(c.degree, [&](auto basis) { return decltype(basis)::firstDeriv(c, span, u); });
}

namespace {

int multiplicity(const std::vector<double>& U, double u)
{
    return static_cast<int>(std::count(U.begin(), U.end(), u));
}

// The last index k with U[k] <= u < U[k+1], counting u's own copies (so for
// a knot already present, its last copy).
int lastIndexAtOrBelow(const std::vector<double>& U, double u)
{
    return static_cast<int>(std::upper_bound(U.begin(), U.end(), u) - U.begin()) - 1;
}

bool clampedAtStart(const Nurbs& c)
{
    for (int i = 0; i < c.degree; ++i)
        if (c.knots[i] != c.knots[c.degree])
            return false;
    return true;
}

bool clampedAtEnd(const Nurbs& c)
{
    const size_t n = c.cp.size();
    for (size_t i = n + 1; i < c.knots.size(); ++i)
        if (c.knots[i] != c.knots[n])
            return false;
    return true;
}

Nurbs withKnot(const Nurbs& c, double u, int target);

// Splits at u (inserted to multiplicity degree): the part before or after,
// made in the vectors of the curve with u inserted.
Nurbs splitPart(const Nurbs& c, double u, bool before)
{
    Nurbs q = withKnot(c, u, c.degree);
    const int p = q.degree;
    const int l = lastIndexAtOrBelow(q.knots, u);
    if (before) {
        q.cp.resize(static_cast<size_t>(l - p + 1));
        q.knots.resize(static_cast<size_t>(l + 1));
        q.knots.push_back(u);
    } else {
        q.cp.erase(q.cp.begin(), q.cp.begin() + (l - p));
        q.knots.erase(q.knots.begin(), q.knots.begin() + (l - p + 1));
        q.knots.insert(q.knots.begin(), u);
    }
    return q;
}

// Boehm's raise of the knot u by r copies, s already there and the last of
// them at index k: the new control points of the window around u, made from
// R (the points k - p to k - s before the raise, overwritten) and written
// through put(index, point); knot(i) gives the knots before the raise.
template <typename Knot, typename Put>
void raiseWindow(H4* R, double u, int k, int p, int s, int r, Knot knot, Put put)
{
    int L = 0;
    for (int j = 1; j <= r; ++j) {
        L = k - p + j;
        for (int i = 0; i <= p - j - s; ++i) {
            const double alpha = (u - knot(L + i)) / (knot(i + k + 1) - knot(L + i));
            R[i] = H4{alpha * R[i + 1].x + (1.0 - alpha) * R[i].x, alpha * R[i + 1].y + (1.0 - alpha) * R[i].y,
                      alpha * R[i + 1].z + (1.0 - alpha) * R[i].z, alpha * R[i + 1].w + (1.0 - alpha) * R[i].w};
        }
        put(L, R[0]);
        put(k + r - j - s, R[p - j - s]);
    }
    for (int i = L + 1; i < k - s; ++i)
        put(i, R[i - L]);
}

} // namespace

namespace {

// The curve with u inserted until its multiplicity reaches target.
Nurbs withKnot(const Nurbs& c, double u, int target)
{
    const int p = c.degree;
    const std::vector<double>& UP = c.knots;
    const int s = multiplicity(UP, u);
    const int r = std::min(target, p) - s;
    if (r <= 0)
        return c;
    const int k = lastIndexAtOrBelow(UP, u);
    const int np = c.numControlPoints();
    Nurbs out;
    out.degree = p;
    std::vector<double>& UQ = out.knots;
    UQ.reserve(UP.size() + r);
    UQ.insert(UQ.end(), UP.begin(), UP.begin() + k + 1);
    UQ.insert(UQ.end(), r, u);
    UQ.insert(UQ.end(), UP.begin() + k + 1, UP.end());
    std::vector<H4>& Q = out.cp;
    Q.resize(static_cast<size_t>(np + r));
    for (int i = 0; i <= k - p; ++i)
        Q[i] = c.cp[i];
    for (int i = k - s; i < np; ++i)
        Q[i + r] = c.cp[i];
    H4 window[Nurbs::kMaxDegree + 1];
    for (int i = 0; i <= p - s; ++i)
        window[i] = c.cp[k - p + i];
    raiseWindow(window, u, k, p, s, r, [&](int i) { return UP[i]; }, [&](int i, const H4& h) { Q[i] = h; });
    return out;
}

} // namespace

void insertKnot(Nurbs& c, double u, int target)
{
    c = withKnot(c, u, target);
}

Nurbs extract(const Nurbs& c, double a, double b)
{
    Nurbs out = a > c.start() || !clampedAtStart(c) ? splitPart(c, a, /*before=*/false) : c;
    if (b < c.end() || !clampedAtEnd(out))
        out = splitPart(out, b, /*before=*/true);
    return out;
}

Nurbs join(const Nurbs& first, const Nurbs& second)
{
    const int p = first.degree;
    Nurbs out;
    out.degree = p;
    out.cp = first.cp;
    // Scale second's weights so that the shared control point has one
    // weight: a rational curve does not change when all its weights scale.
    const double k = first.cp.back().w / second.cp.front().w;
    for (size_t i = 1; i < second.cp.size(); ++i) {
        const H4& h = second.cp[i];
        out.cp.push_back(H4{h.x * k, h.y * k, h.z * k, h.w * k});
    }
    const size_t n1 = first.cp.size();
    out.knots.assign(first.knots.begin(), first.knots.begin() + (n1 + p));
    const double shift = first.end() - second.start();
    for (size_t i = p + 1; i < second.knots.size(); ++i)
        out.knots.push_back(second.knots[i] + shift);
    return out;
}

std::vector<BezierSpan> toBezier(const Nurbs& c)
{
    const Nurbs q = extract(c, c.start(), c.end());
    const int p = q.degree;
    const std::vector<double>& U = q.knots;
    const std::vector<H4>& P = q.cp;
    std::vector<double> interior;
    for (size_t i = p + 1; i < q.cp.size(); ++i)
        if (U[i] > q.start() && U[i] < q.end() && (interior.empty() || interior.back() != U[i]))
            interior.push_back(U[i]);
    // Every interior knot raised to multiplicity p, from left to right, in
    // one pass: each raise is insertKnot's arithmetic to the letter (so the
    // pieces are the same to the bit), but the curve is never copied whole.
    // The curve after the raises so far is Q (its points, done) followed by
    // P shifted right by the points inserted; likewise its knots.
    std::vector<H4> Q;
    std::vector<double> UQ;
    Q.reserve(P.size() + interior.size() * p);
    size_t shift = 0;
    auto cp = [&](int i) { return size_t(i) < Q.size() ? Q[i] : P[i - shift]; };
    auto knot = [&](int i) { return size_t(i) < UQ.size() ? UQ[i] : U[i - shift]; };
    std::vector<H4> R(p + 1);
    for (double u : interior) {
        // u's copies and the last of them (the knots are sorted).
        const auto copies = std::equal_range(U.begin(), U.end(), u);
        const int s = static_cast<int>(copies.second - copies.first);
        const int r = p - s;
        if (r <= 0)
            continue;
        const int k = static_cast<int>(copies.second - U.begin()) - 1 + static_cast<int>(shift);
        for (int i = 0; i <= p - s; ++i)
            R[i] = cp(k - p + i);
        // The knots the raise reads, before it changes them.
        double UP[2 * Nurbs::kMaxDegree + 2];
        const int firstKnot = k - p + 1;
        for (int i = firstKnot; i <= k + p; ++i)
            UP[i - firstKnot] = knot(i);
        while (Q.size() < size_t(k - p + 1))
            Q.push_back(P[Q.size() - shift]);
        Q.resize(static_cast<size_t>(k + r - s));
        raiseWindow(
            R.data(), u, k, p, s, r, [&](int i) { return UP[i - firstKnot]; }, [&](int i, const H4& h) { Q[i] = h; });
        while (UQ.size() < size_t(k + 1))
            UQ.push_back(U[UQ.size() - shift]);
        UQ.insert(UQ.end(), r, u);
        shift += r;
    }
    while (Q.size() < P.size() + shift)
        Q.push_back(P[Q.size() - shift]);
    std::vector<BezierSpan> spans;
    std::vector<double> breaks{q.start()};
    breaks.insert(breaks.end(), interior.begin(), interior.end());
    breaks.push_back(q.end());
    spans.reserve(breaks.size() - 1);
    for (size_t s = 0; s + 1 < breaks.size(); ++s) {
        BezierSpan span;
        span.u0 = breaks[s];
        span.u1 = breaks[s + 1];
        span.cp.assign(Q.begin() + s * p, Q.begin() + s * p + p + 1);
        spans.push_back(std::move(span));
    }
    return spans;
}

} // namespace hostgeom

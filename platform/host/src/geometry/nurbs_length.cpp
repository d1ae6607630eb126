// Arc length of a NURBS curve: the speed |C'(u)| integrated span by span
// (a span is smooth, so Gauss-Legendre converges fast there) with adaptive
// bisection until halving no longer changes the result.
#include <algorithm>
#include <cmath>

#include "geometry/nurbs.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

// 8-point Gauss-Legendre nodes and weights on [-1, 1].
constexpr double kNodes[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                              -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                              0.7966664774136267,  0.9602898564975363};
constexpr double kWeights[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                                0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                                0.2223810344533745, 0.1012285362903763};

// span: the knot span between a and b (a guess).
double gauss(const Nurbs& c, double a, double b, int span)
{
    const double half = 0.5 * (b - a), mid = 0.5 * (a + b);
    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += kWeights[i] * evalFirstDeriv(c, mid + half * kNodes[i], span).length();
    return sum * half;
}

double adaptive(const Nurbs& c, double a, double b, double whole, double absTol, int depth, int span)
{
    const double m = 0.5 * (a + b);
    const double left = gauss(c, a, m, span), right = gauss(c, m, b, span);
    const double both = left + right;
    if (depth >= HostTol::kArcLengthMaxDepth || std::fabs(both - whole) <= absTol)
        return both;
    return adaptive(c, a, m, left, absTol * 0.5, depth + 1, span) +
           adaptive(c, m, b, right, absTol * 0.5, depth + 1, span);
}

} // namespace

Nurbs movedToOrigin(const Nurbs& curve)
{
    // The speed does not change when the curve moves, but its rounding
    // does: far from the origin (survey coordinates) the derivative of
    // control points near 1e6 carries noise that no quadrature tolerance
    // could meet.
    Nurbs c = curve;
    const AcGePoint3d o = curve.controlPoint(0);
    for (H4& h : c.cp) {
        h.x -= o.x * h.w;
        h.y -= o.y * h.w;
        h.z -= o.z * h.w;
    }
    return c;
}

double arcLength(const Nurbs& curve, double a, double b)
{
    if (!(b > a))
        return 0.0;
    return arcLengthOfMoved(movedToOrigin(curve), a, b);
}

double arcLengthOfMoved(const Nurbs& c, double a, double b)
{
    if (!(b > a))
        return 0.0;
    double total = 0.0;
    // Integrate each knot span on its own: the speed may kink at knots. The
    // first span to measure is the first whose end lies beyond a.
    double from = a;
    const int n = c.numControlPoints();
    const auto firstEnd = std::upper_bound(c.knots.begin() + c.degree + 1, c.knots.begin() + n + 1, a);
    for (int k = static_cast<int>(firstEnd - c.knots.begin()); k <= n && from < b; ++k) {
        const double knot = c.knots[k];
        if (knot <= from)
            continue;
        const double to = std::min(knot, b);
        const int span = k - 1; // from and to lie in it (to at its end)
        const double rough = gauss(c, from, to, span);
        // The chord bounds the length from below, so a tolerance relative to
        // it never falls to zero for a span that has length.
        const double chord = evalPoint(c, from, span).distanceTo(evalPoint(c, to, span));
        const double absTol = HostTol::kArcLengthRelative * std::max(rough, chord);
        total += adaptive(c, from, to, rough, absTol, 0, span);
        from = to;
    }
    return total;
}

} // namespace hostgeom

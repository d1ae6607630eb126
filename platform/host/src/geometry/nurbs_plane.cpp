// Where a NURBS curve crosses a plane: the signed height of the curve over
// the plane is, on each Bezier piece, a polynomial over a positive weight
// polynomial, so its zeros are the zeros of the numerator, whose Bernstein
// coefficients are the control points' weighted heights. Pieces whose
// coefficients all keep one sign have no zero (the convex hull property);
// the others are halved until each holds one sign change, which bisection
// then narrows to double resolution. A touch without crossing is found where
// a halved piece gets within the tolerance of the plane.
#include <algorithm>
#include <cmath>

#include "geometry/nurbs.h"
#include "geometry/nurbs_plane.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

// Splits Bernstein coefficients at 1/2 into the two halves.
void halve(const std::vector<double>& c, std::vector<double>& left, std::vector<double>& right)
{
    const size_t n = c.size();
    std::vector<double> q(c);
    left.resize(n);
    right.resize(n);
    for (size_t level = 0; level < n; ++level) {
        left[level] = q[0];
        right[n - 1 - level] = q[n - 1 - level];
        for (size_t i = 0; i + 1 < n - level; ++i)
            q[i] = 0.5 * (q[i] + q[i + 1]);
    }
}

double bernstein(const std::vector<double>& c, double t)
{
    std::vector<double> q(c);
    for (size_t level = q.size() - 1; level > 0; --level)
        for (size_t i = 0; i < level; ++i)
            q[i] = (1.0 - t) * q[i] + t * q[i + 1];
    return q[0];
}

int signChanges(const std::vector<double>& c)
{
    int changes = 0;
    for (size_t i = 1; i < c.size(); ++i)
        if ((c[i - 1] < 0.0) != (c[i] < 0.0))
            ++changes;
    return changes;
}

struct Search {
    const std::vector<double>& whole; // the piece's coefficients, for evaluation
    double scale;                     // weighted tolerance: a coefficient this small is on the plane
    std::vector<double>& roots;       // local parameters
};

void findRoots(Search& s, const std::vector<double>& c, double t0, double t1, int depth)
{
    const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
    if (*lo > s.scale || *hi < -s.scale)
        return; // all on one side
    if (*lo >= -s.scale && *hi <= s.scale) {
        // The whole stretch lies within tol of the plane: one candidate.
        s.roots.push_back(0.5 * (t0 + t1));
        return;
    }
    if (signChanges(c) == 1 && (c.front() < 0.0) != (c.back() < 0.0)) {
        // One crossing: bisect on the actual numerator.
        double a = t0, b = t1, fa = c.front();
        for (int it = 0; it < HostTol::kParamAtDistMaxIterations && b - a > HostTol::kNewtonParamStep; ++it) {
            const double m = 0.5 * (a + b);
            const double fm = bernstein(s.whole, m);
            if ((fm < 0.0) == (fa < 0.0)) {
                a = m;
                fa = fm;
            } else {
                b = m;
            }
        }
        s.roots.push_back(0.5 * (a + b));
        return;
    }
    if (depth >= HostTol::kSubdivisionMaxDepth || t1 - t0 <= HostTol::kNewtonParamStep) {
        // A touch (or a cluster of crossings closer than double resolution).
        s.roots.push_back(0.5 * (t0 + t1));
        return;
    }
    std::vector<double> left, right;
    halve(c, left, right);
    const double m = 0.5 * (t0 + t1);
    findRoots(s, left, t0, m, depth + 1);
    findRoots(s, right, m, t1, depth + 1);
}

} // namespace

std::vector<double> planeCrossings(const Nurbs& c, const AcGePoint3d& origin, const AcGeVector3d& normal, double tol)
{
    std::vector<double> found;
    const double offset = origin.asVector().dotProduct(normal);
    auto height = [&](double u) { return evalPoint(c, u).asVector().dotProduct(normal) - offset; };
    for (const BezierSpan& span : toBezier(c)) {
        std::vector<double> coeff;
        double wmin = INFINITY;
        for (const H4& h : span.cp) {
            coeff.push_back(h.x * normal.x + h.y * normal.y + h.z * normal.z - h.w * offset);
            wmin = std::min(wmin, h.w);
        }
        // |N| <= tol * min weight bounds |height| <= tol, as N = height * W
        // and W >= min weight.
        std::vector<double> roots;
        Search s{coeff, tol * wmin, roots};
        findRoots(s, coeff, 0.0, 1.0, 0);
        for (double r : roots)
            found.push_back(span.u0 + (span.u1 - span.u0) * r);
    }
    // Candidates between which the curve stays within tol of the plane are
    // one meeting (a crossing at a knot is found by both pieces, a touch by
    // several stretches): keep the one nearest the plane.
    std::sort(found.begin(), found.end());
    std::vector<double> out;
    for (double u : found) {
        if (!out.empty() && std::fabs(height(0.5 * (u + out.back()))) <= tol) {
            if (std::fabs(height(u)) < std::fabs(height(out.back())))
                out.back() = u;
            continue;
        }
        out.push_back(u);
    }
    return out;
}

} // namespace hostgeom

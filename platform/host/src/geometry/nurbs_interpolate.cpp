// Cubic interpolation through fit points with end derivatives: knots at the
// chord-length parameters, the two end derivatives fixing the second and
// the second-last control points, and a tridiagonal system for the rest
// (the cubic B-spline collocation matrix is totally positive, so elimination
// without pivoting is stable).
#include <cmath>

#include "geometry/nurbs.h"
#include "geometry/nurbs_basis.h"

namespace hostgeom {

namespace {

// The unit derivative at q0 of the parabola through q0, q1, q2 with the
// chord-length spacings d1 and d2 (Bessel's end condition).
AcGeVector3d besselTangent(const AcGePoint3d& q0, const AcGePoint3d& q1, const AcGePoint3d& q2, double d1,
                           double d2)
{
    const AcGeVector3d v = q0.asVector() * (-(2.0 * d1 + d2) / (d1 * (d1 + d2))) +
                           q1.asVector() * ((d1 + d2) / (d1 * d2)) - q2.asVector() * (d1 / (d2 * (d1 + d2)));
    const double len = v.length();
    return len > 0.0 ? v / len : (q1 - q0) / d1;
}

AcGeVector3d unit(const AcGeVector3d& v) { return v / v.length(); }

} // namespace

bool interpolateCubic(const std::vector<AcGePoint3d>& q, AcGeVector3d t0, AcGeVector3d t1, Nurbs& out)
{
    if (fitPointsProblem(q))
        return false;
    const int n = static_cast<int>(q.size()) - 1;
    std::vector<double> u(n + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        u[k] = u[k - 1] + q[k].distanceTo(q[k - 1]);
    const bool closedRun = n >= 3 && q[0] == q[n]; // exact: the user closed it on purpose
    // Zero tangents are chosen from the points; given ones give a direction.
    if (t0.lengthSqrd() == 0.0) {
        if (closedRun)
            t0 = unit(q[1] - q[n - 1]);
        else if (n == 1)
            t0 = unit(q[1] - q[0]);
        else
            t0 = besselTangent(q[0], q[1], q[2], u[1], u[2] - u[1]);
    } else {
        t0 = unit(t0);
    }
    if (t1.lengthSqrd() == 0.0) {
        if (closedRun)
            t1 = t0;
        else if (n == 1)
            t1 = unit(q[1] - q[0]);
        else
            t1 = -besselTangent(q[n], q[n - 1], q[n - 2], u[n] - u[n - 1], u[n - 1] - u[n - 2]);
    } else {
        t1 = unit(t1);
    }
    if (!std::isfinite(t0.x + t0.y + t0.z + t1.x + t1.y + t1.z))
        return false;

    Nurbs c;
    c.degree = 3;
    c.knots.assign(4, 0.0);
    for (int k = 1; k < n; ++k)
        c.knots.push_back(u[k]);
    c.knots.insert(c.knots.end(), 4, u[n]);
    std::vector<AcGePoint3d> P(n + 3);
    P[0] = q[0];
    P[1] = q[0] + t0 * (u[1] / 3.0);
    P[n + 2] = q[n];
    P[n + 1] = q[n] - t1 * ((u[n] - u[n - 1]) / 3.0);
    c.cp.resize(n + 3);
    if (n >= 2) {
        // Rows k = 1..n-1: a P[k] + b P[k+1] + c P[k+2] = q[k]; unknowns P[2..n].
        const int m = n - 1;
        std::vector<double> sub(m), diag(m), sup(m);
        std::vector<AcGeVector3d> rhs(m);
        for (int k = 1; k <= n - 1; ++k) {
            double N[3][Nurbs::kMaxDegree + 1];
            const int span = k + 3;
            basisDerivs(c, span, u[k], 0, N);
            // Non-zero: N[span-3] = P[k], N[span-2] = P[k+1], N[span-1] = P[k+2].
            const int row = k - 1;
            sub[row] = N[0][0];
            diag[row] = N[0][1];
            sup[row] = N[0][2];
            rhs[row] = q[k].asVector();
            if (k == 1)
                rhs[row] -= P[1].asVector() * sub[row];
            if (k == n - 1)
                rhs[row] -= P[n + 1].asVector() * sup[row];
        }
        // Thomas algorithm.
        for (int i = 1; i < m; ++i) {
            const double f = sub[i] / diag[i - 1];
            diag[i] -= f * sup[i - 1];
            rhs[i] -= rhs[i - 1] * f;
        }
        std::vector<AcGeVector3d> x(m);
        x[m - 1] = rhs[m - 1] / diag[m - 1];
        for (int i = m - 2; i >= 0; --i)
            x[i] = (rhs[i] - x[i + 1] * sup[i]) / diag[i];
        for (int i = 0; i < m; ++i)
            P[i + 2] = AcGePoint3d(x[i].x, x[i].y, x[i].z);
    } else {
        P[1] = q[0] + t0 * (u[1] / 3.0);
        P[2] = q[1] - t1 * (u[1] / 3.0);
    }
    for (int i = 0; i < n + 3; ++i) {
        if (!std::isfinite(P[i].x) || !std::isfinite(P[i].y) || !std::isfinite(P[i].z))
            return false;
        c.cp[i] = H4{P[i].x, P[i].y, P[i].z, 1.0};
    }
    out = std::move(c);
    return true;
}

} // namespace hostgeom

// The rules that spline data must keep to make a curve, each with its text,
// for makeNurbs and interpolateCubic and for the spline's setters to name
// the rule that data breaks.
#include <cmath>

#include "geometry/nurbs.h"

namespace hostgeom {

const char* nurbsDataProblem(int degree, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
                             const AcGeDoubleArray& weights)
{
    const int n = points.length();
    if (degree < 1 || degree > Nurbs::kMaxDegree)
        return "the degree must lie between 1 and 25";
    if (n < degree + 1)
        return "there must be at least degree + 1 control points";
    if (knots.length() != n + degree + 1)
        return "there must be control points + degree + 1 knots (a periodic spline's control points come "
               "wrapped, so it has as many)";
    if (!weights.isEmpty() && weights.length() != n)
        return "there must be one weight per control point, or none";
    for (int i = 0; i < knots.length(); ++i) {
        if (!std::isfinite(knots[i]) || (i > 0 && knots[i] < knots[i - 1]))
            return "the knots must be finite and must not decrease";
    }
    if (!(knots[n] > knots[degree]))
        return "the curve's range of knots (from knot degree + 1 to knot control points + 1) must not be empty";
    // A knot repeated more than degree times inside the curve breaks it
    // apart, and more than degree + 1 times anywhere leaves a control point
    // with no say: neither is a curve.
    for (int i = 0, run = 1; i < knots.length(); ++i, ++run) {
        if (i > 0 && knots[i] != knots[i - 1])
            run = 1;
        const bool inside = knots[i] > knots[degree] && knots[i] < knots[n];
        if (run > degree + 1 || (inside && run > degree))
            return "no knot may be repeated more than degree times inside the curve's range, nor more than "
                   "degree + 1 times at all";
    }
    for (int i = 0; i < n; ++i) {
        const AcGePoint3d& p = points[i];
        const double w = weights.isEmpty() ? 1.0 : weights[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(w) || !(w > 0.0))
            return "the control points and weights must be finite, and the weights above 0";
    }
    return nullptr;
}

const char* fitPointsProblem(const std::vector<AcGePoint3d>& points)
{
    if (points.size() < 2)
        return "there must be at least 2 fit points";
    for (std::size_t k = 0; k < points.size(); ++k) {
        const AcGePoint3d& q = points[k];
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
            return "the fit points must be finite";
        const double d = k > 0 ? q.distanceTo(points[k - 1]) : 1.0;
        if (!(d > 0.0) || !std::isfinite(d))
            return "no two consecutive fit points may be equal (nor so far apart that their distance is not finite)";
    }
    return nullptr;
}

} // namespace hostgeom

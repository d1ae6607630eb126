// NURBS curves in space: evaluation with derivatives, knot insertion,
// extraction of the stretch between two parameters, joining two curves end
// to start, conversion to Bezier pieces, the nearest parameter to a point,
// arc length and fit-point interpolation. Control points are kept homogeneous (w x, w y, w z, w).
//
// The curve runs over [knots[degree], knots[numControlPoints]]; knot vectors
// need not be clamped (periodic curves come unclamped). Degrees above
// kMaxDegree are refused by validate().
#pragma once

#include <vector>

#include "host/ge.h"

namespace hostgeom {

struct H4 {
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct Nurbs {
    static constexpr int kMaxDegree = 25;

    int degree = 0;
    std::vector<double> knots;
    std::vector<H4> cp;

    int numControlPoints() const { return static_cast<int>(cp.size()); }
    double start() const { return knots[degree]; }
    double end() const { return knots[cp.size()]; }
    AcGePoint3d controlPoint(int i) const { return {cp[i].x / cp[i].w, cp[i].y / cp[i].w, cp[i].z / cp[i].w}; }
    double weight(int i) const { return cp[i].w; }
    bool isRational() const;
};

// The curve of the host's data, or false when the data is not a curve:
// degree below 1 or above kMaxDegree, too few control points, a knot count
// other than controls + degree + 1, knots that decrease, an empty domain,
// weights that are not positive, or any value that is not finite.
bool makeNurbs(int degree, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
               const AcGeDoubleArray& weights, Nurbs& out);
// The rule of makeNurbs that the data breaks, as a short text, or nullptr
// when the data makes a curve (nurbs_rules.cpp).
const char* nurbsDataProblem(int degree, const AcGePoint3dArray& points, const AcGeDoubleArray& knots,
                             const AcGeDoubleArray& weights);
// The rule of interpolateCubic that the fit points break, or nullptr.
const char* fitPointsProblem(const std::vector<AcGePoint3d>& points);

AcGePoint3d evalPoint(const Nurbs& c, double u);
// The point and its first and second derivatives with respect to u.
void evalDerivs(const Nurbs& c, double u, AcGeVector3d out[3]);
// The same with a guess of the index of u's knot span (any int: a wrong
// guess only costs the search), for callers that evaluate many parameters
// of one span; and the first derivative alone, to the bit what evalDerivs
// gives as out[1].
AcGePoint3d evalPoint(const Nurbs& c, double u, int spanHint);
void evalDerivs(const Nurbs& c, double u, AcGeVector3d out[3], int spanHint);
AcGeVector3d evalFirstDeriv(const Nurbs& c, double u, int spanHint);

// The same curve with u inserted until its multiplicity reaches target.
void insertKnot(Nurbs& c, double u, int targetMultiplicity);
// The stretch between a and b (start() <= a < b <= end()), clamped at both ends.
Nurbs extract(const Nurbs& c, double a, double b);
// first followed by second, whose start is first's end point; the knots of
// second are shifted to continue first's.
Nurbs join(const Nurbs& first, const Nurbs& second);

// The curve's Bezier pieces, one per non-empty knot span, with the span's
// parameter range.
struct BezierSpan {
    double u0 = 0.0, u1 = 0.0;
    std::vector<H4> cp;
};
std::vector<BezierSpan> toBezier(const Nurbs& c);

// The parameter of the curve nearest to point among the pieces (the curve's
// toBezier) whose control points' box lies within tol of it, and the
// distance to it; distance is infinite when no piece is that near. Seeds
// along each such piece refined by capped Newton steps (nurbs_nearest.cpp).
struct NearestParam {
    double param = 0.0;
    double distance = 0.0;
};
NearestParam nearestParam(const Nurbs& c, const std::vector<BezierSpan>& pieces, const AcGePoint3d& point,
                          double tol);

// Arc length between two parameters by adaptive Gauss-Legendre quadrature
// over each knot span (relative accuracy HostTol::kArcLengthRelative),
// measured on the curve moved next to the origin (movedToOrigin).
double arcLength(const Nurbs& c, double a, double b);
// The curve moved so that its first control point is at the origin, on
// which arc lengths are measured; and the arc length of a curve so moved
// (what arcLength gives for the curve itself), in time that follows the
// knot spans between a and b, not the whole curve.
Nurbs movedToOrigin(const Nurbs& c);
double arcLengthOfMoved(const Nurbs& moved, double a, double b);

// The cubic through the points with chord-length parameters running from 0
// to the total chord length; a zero tangent lets the end's direction follow
// from the nearest three points (or both neighbours of the closing point of
// a closed run). Tangents give directions; their length does not matter.
// False for fewer than two points or two consecutive equal points.
bool interpolateCubic(const std::vector<AcGePoint3d>& points, AcGeVector3d startTangent,
                      AcGeVector3d endTangent, Nurbs& out);

} // namespace hostgeom

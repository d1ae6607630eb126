// Every tolerance of the test host's curve kernel, each named with its unit.
// No other file of the kernel writes a literal tolerance; comparisons go
// through AcGeTol (whose default is AcGeContext::gTol) or through these.
//
// Drawing units are whatever the drawing measures in; "relative" values are
// multiplied by the magnitude of the coordinates or the size of the curve
// they are compared against.
#pragma once

namespace HostTol {

// AcGeContext::gTol's defaults, the usual host values: two points closer than
// this (drawing units) are one point; two unit vectors closer than this are
// one direction.
constexpr double kDefaultEqualPoint = 1e-10;
constexpr double kDefaultEqualVector = 1e-12;

// Below double resolution an absolute tolerance means nothing: near 1e7 one
// unit in the last place is about 2e-9. Point-on-curve tests therefore use
// max(equalPoint, kRelativePoint * magnitude of the coordinates), which stays
// the absolute value up to coordinates of about 1e3 and grows beyond.
constexpr double kRelativePoint = 1e-13;

// A bulge whose magnitude is below this is a straight segment (unitless:
// tan of a quarter of the included angle). A chord of 1e7 with this bulge
// sags by 1e-5, far below anything a drawing shows, and a straight segment
// avoids a radius of 1e19.
constexpr double kStraightBulge = 1e-12;

// Newton refinement of spline points converges to this fraction of the point
// tolerance, so that a refined point passes the point-on-curve test with
// room to spare.
constexpr double kNewtonFraction = 1e-2;
// Newton iterations before a refinement reports that it did not converge.
constexpr int kNewtonMaxIterations = 60;
// Newton refinement stops once a step moves a local parameter (0..1) by less
// than this: the next digit is below double resolution.
constexpr double kNewtonParamStep = 1e-15;
// Newton refinement of two curves' meeting point treats them as parallel
// (tangent) when the sine of the angle between their directions is below
// this, and steps along each curve's normal instead of solving the system.
constexpr double kNewtonParallelSine = 1e-9;
// Samples along a stretch between two contacts that must all lie on the
// other curve before the stretch counts as shared.
constexpr int kOverlapSamples = 7;
// Candidates of a spline intersection that converged within this many times
// sqrt(tol * size) of each other, with the curves within tol between them,
// are one tangent contact: near a tangency two curves stay within tol over a
// stretch of about sqrt(2 tol radius).
constexpr double kTangentSpread = 4.0;
// Shared stretches on adjacent elements join when their path parameters are
// this close (elements meet at whole path parameters, so the gap is rounding).
constexpr double kPathParamJoin = 1e-9;
// Subdivision depth of spline intersections: 2^-60 of the parameter range is
// below double resolution, so deeper levels cannot separate anything.
constexpr int kSubdivisionMaxDepth = 60;
// Subdivision stops splitting a piece whose bounding box is below this
// fraction of the curves' size and hands it to Newton refinement.
constexpr double kSubdivisionLeafRelative = 1.0 / 256.0;
// Pairs of pieces visited before a spline intersection gives up (a safety
// cap against pathological input; ordinary pairs visit a few hundred).
constexpr int kSubdivisionMaxPairs = 200000;

// Arc length: relative accuracy of the adaptive Gauss-Legendre quadrature.
constexpr double kArcLengthRelative = 1e-12;
// Arc length quadrature: recursion depth cap per knot span (at most 2^10
// pieces of a span, a bound on the work where rounding keeps the tolerance
// out of reach).
constexpr int kArcLengthMaxDepth = 10;
// Parameter at distance: relative accuracy of the Newton/bisection search,
// relative to the curve's length.
constexpr double kParamAtDistRelative = 1e-13;
// Parameter at distance: iterations cap (bisection halves the bracket each
// time, so 200 is far beyond double resolution).
constexpr int kParamAtDistMaxIterations = 200;

// Two curves whose points stay within the point tolerance over at least this
// fraction of their size overlap: their shared stretch is reported by its end
// points, not as a cloud of touching points.
constexpr double kOverlapRelative = 1e-6;

// getParamAtPoint accepts a point up to this many point tolerances off the
// curve: a meeting point that was moved onto the other curve's exact end
// lies within one tolerance of this curve, plus rounding.
constexpr double kOnCurveSlack = 2.0;

// A point's angle is taken without an arc tangent only where it lies beyond
// an arc's sweep by more than this (radians) on top of the tolerance and the
// rounding of the end directions: a margin far above any rounding, so that
// the cheap test never turns down what the angle itself would accept.
constexpr double kSweepPrefilterAngle = 1e-6;

// Parameters up to this fraction of the parameter range outside it are
// taken as the nearer end (rounding in a caller's parameter arithmetic).
constexpr double kParamRangeRelative = 1e-12;

// A unit normal whose other two components are both below this is taken as
// the world axis itself: a normal carried through an alignment matrix comes
// back as (1e-17, -3e-17, 1), and the exact axis keeps the entity's own
// coordinates exact (unitless: components of a unit vector; a few ulps).
constexpr double kAxisRounding = 1e-14;

// Planarity of a spline's control points: they lie in one plane (or on one
// line) when each is within max(equalPoint, kRelativePoint * magnitude) of it.

} // namespace HostTol

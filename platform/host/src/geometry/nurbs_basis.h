// The B-spline basis of a NURBS curve, shared by evaluation, interpolation
// and arc length.
#pragma once

#include "geometry/nurbs.h"

namespace hostgeom {

// The knot span of u: the index k with knots[k] <= u < knots[k+1], kept
// inside the curve's domain (its last non-empty span at the end).
int findSpan(const Nurbs& c, double u);
// The same, trying the span hint first.
int findSpan(const Nurbs& c, double u, int hint);
// The degree + 1 non-zero basis functions at u and their derivatives up to
// order nd (at most 2): ders[k][j] is the k-th derivative of N[span-degree+j].
void basisDerivs(const Nurbs& c, int span, double u, int nd, double ders[3][Nurbs::kMaxDegree + 1]);

} // namespace hostgeom

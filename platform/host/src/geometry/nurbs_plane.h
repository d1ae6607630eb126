// Where a NURBS curve crosses (or touches) a plane.
#pragma once

#include <vector>

#include "geometry/nurbs.h"

namespace hostgeom {

// The ascending curve parameters where the curve meets the plane through
// origin with the unit normal; a touch counts where the curve comes within
// tol of the plane. Candidates only: the caller checks each point.
std::vector<double> planeCrossings(const Nurbs& c, const AcGePoint3d& origin, const AcGeVector3d& normal, double tol);

} // namespace hostgeom

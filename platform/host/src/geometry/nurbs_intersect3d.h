// Where two NURBS curves meet in space, for curves that lie in no plane (a
// planar pair is intersected in its plane's 2D coordinates instead).
#pragma once

#include <vector>

#include "geometry/nurbs.h"

namespace hostgeom {

// The points where the curves come within tol of each other, one per
// meeting, ordered along a. Subdivision by boxes of the Bezier pieces, then
// Gauss-Newton on the distance, with capped work. An exact copy gives its
// ends; a partly shared stretch is not recognised as such (it gives the
// meetings found along it, up to the work cap).
std::vector<AcGePoint3d> intersectNurbs3d(const Nurbs& a, const Nurbs& b, double tol);

} // namespace hostgeom

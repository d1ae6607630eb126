// The meeting points of two paths, made from what their element pairs found:
// the shared stretches are joined where they run on along both paths at
// once, each joined stretch is reported by its two end points, the points
// inside one are dropped, and every meeting point is kept once.
//
// A stretch runs on only where it continues along both paths in the same
// direction: where one path turns back over the other (a fold), or leaves it,
// the stretch ends, and that end is a meeting point. On a closed path a
// stretch runs on through the closing point.
//
// Not here: finding the element pairs and their points (path_intersect.cpp,
// element_intersect.cpp, bezier_intersect.cpp).
#pragma once

#include <vector>

#include "geometry/path.h"

namespace hostgeom {

// found: the element pairs' points, in path parameters (sorted here);
// stretches: their shared stretches, in path parameters (joined here).
// hits: emptied, then the meeting points, sorted along a (ties by b).
// The result does not depend on the order of found or stretches.
void mergeMeetings(const Path& a, const Path& b, double tol, std::vector<Hit>& found,
                   std::vector<Overlap>& stretches, std::vector<Hit>& hits);

} // namespace hostgeom

// intersectWith of the five curve classes, in one place so that every pair
// is computed with its operands in one canonical order: a->intersectWith(b)
// and b->intersectWith(a) give bit-identical points.
#pragma once

#include "host/db_curves.h"

namespace hostcurve {

// Appends the points where the two curves meet (neither extended). Only
// AcDb::kOnBothOperands is supported.
Acad::ErrorStatus intersectWith(const AcDbCurve* self, const AcDbEntity* other, AcDb::Intersect type,
                                AcGePoint3dArray& points);

// Two lines, given with their ends (AcDbLine reads its own and the other's
// directly: the hot path of breaking many segments, without copies).
Acad::ErrorStatus intersectLines(const AcDbLine* first, const AcGePoint3d& firstStart, const AcGePoint3d& firstEnd,
                                 const AcDbLine* second, const AcGePoint3d& secondStart,
                                 const AcGePoint3d& secondEnd, AcGePoint3dArray& points);

} // namespace hostcurve

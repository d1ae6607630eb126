// The outline of an entity for a picture: its curve sampled into short
// straight steps, in world coordinates. Lines, arcs, circles, polylines
// (bulges included), ellipses and 3D polylines are computed from their own
// data; splines are evaluated through the curve's getPointAtParam, since
// only the curve kernel knows the shape of a spline made from fit points.
#pragma once

#include <vector>

#include "host/db_entity.h"

namespace drawing {

// Steps of an arc: at most this angle each (radians, about 2 degrees).
constexpr double kOutlineArcStep = 0.035;
// Steps of a spline: this many per control or fit point, within limits.
constexpr int kOutlineSplineStepsPerPoint = 24;
constexpr int kOutlineSplineFewestSteps = 64;
constexpr int kOutlineSplineMostSteps = 4000;

// The sampled runs of the entity (usually one; none for an entity that has
// no curve, such as a text, or whose curve could not be evaluated).
std::vector<std::vector<AcGePoint3d>> EntityOutline(const AcDbEntity& entity);

} // namespace drawing

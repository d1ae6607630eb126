// What arcs and circles share: points at an angle in the entity's own
// coordinate system, the angle of a point, and the transformation of a
// centre, normal and radius.
#pragma once

#include "entities/curve_support.h"

namespace hostcurve {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// An angle in [0, 2 pi).
double normalizeAngle(double a);

struct CircleGeom {
    AcGePoint3d center;
    AcGeVector3d normal; // unit
    AcGeVector3d x, y;   // entity coordinate system
    double radius = 0.0;

    // False when the data are not finite or the normal is zero.
    bool set(const AcGePoint3d& c, const AcGeVector3d& n, double r);
    AcGePoint3d pointAt(double angle) const
    {
        return center + x * (radius * std::cos(angle)) + y * (radius * std::sin(angle));
    }
    // Angle of p in [0, 2 pi), and its distance from the circle.
    double angleOf(const AcGePoint3d& p, double& offCircle) const;
    // The same angle, for a point known to lie on the circle.
    double angleOf(const AcGePoint3d& p) const;
};

// Parameter of a point on the arc from start to end (end > start, at most
// start + 2 pi): the point's angle brought into the range, or false when it
// lies outside by more than tol along the circle.
bool angleOnArc(const CircleGeom& g, const AcGePoint3d& p, double start, double end, double tol, double& param);

// Transforms centre, normal and radius (the entity axes follow the new
// normal); mirrored tells a reflection. False for a transformation that
// does not keep circles circles.
bool transformCircle(CircleGeom& g, const AcGeMatrix3d& m, bool& mirrored);

} // namespace hostcurve

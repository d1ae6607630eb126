// Planes: the planar entity's frame (origin, two in-plane axes, normal),
// coplanarity and the three world planes. The axes of a plane set from a
// normal follow the arbitrary-axis rule, as entity coordinate systems do.
#include <cmath>

#include "host/ge.h"

AcGePlanarEnt::AcGePlanarEnt()
    : origin_(0.0, 0.0, 0.0), uAxis_(1.0, 0.0, 0.0), vAxis_(0.0, 1.0, 0.0), normal_(0.0, 0.0, 1.0)
{
}

void AcGePlanarEnt::getCoordSystem(AcGePoint3d& origin, AcGeVector3d& axis1, AcGeVector3d& axis2) const
{
    origin = origin_;
    axis1 = uAxis_;
    axis2 = vAxis_;
}

void AcGePlanarEnt::setFrame(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
{
    origin_ = origin;
    uAxis_ = uAxis;
    vAxis_ = vAxis;
    // Normalised by hand: the world planes are set during static
    // initialisation, when the global tolerance may not exist yet.
    const AcGeVector3d n = uAxis.crossProduct(vAxis);
    const double len = n.length();
    normal_ = len > 0.0 ? n / len : n;
}

Adesk::Boolean AcGePlanarEnt::isCoplanarTo(const AcGePlanarEnt& other, const AcGeTol& tol) const
{
    if (!normal_.isParallelTo(other.normal_, tol))
        return false;
    return std::fabs(signedDistanceTo(other.origin_)) <= tol.equalPoint();
}

double AcGePlanarEnt::signedDistanceTo(const AcGePoint3d& p) const { return (p - origin_).dotProduct(normal_); }

AcGePlane::AcGePlane() = default;

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& normal) { set(origin, normal); }

AcGePlane::AcGePlane(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
{
    set(origin, uAxis, vAxis);
}

const AcGePlane AcGePlane::kXYPlane;
const AcGePlane AcGePlane::kYZPlane(AcGePoint3d(0.0, 0.0, 0.0), AcGeVector3d(0.0, 1.0, 0.0),
                                    AcGeVector3d(0.0, 0.0, 1.0));
const AcGePlane AcGePlane::kZXPlane(AcGePoint3d(0.0, 0.0, 0.0), AcGeVector3d(0.0, 0.0, 1.0),
                                    AcGeVector3d(1.0, 0.0, 0.0));

namespace {

struct PlaneAxes {
    AcGeVector3d u, v, n;
};

PlaneAxes axesOf(const AcGeVector3d& normal)
{
    const AcGeVector3d n = normal.normal();
    const AcGeVector3d u = n.perpVector();
    return {u, n.crossProduct(u).normal(), n};
}

// Exactly (0, 0, z), zeros without sign.
bool isWorldZ(const AcGeVector3d& v, double z)
{
    return v.x == 0.0 && v.y == 0.0 && v.z == z && !std::signbit(v.x) && !std::signbit(v.y);
}

} // namespace

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& normal)
{
    // Most planes of a drawing face along world Z, one way or the other:
    // their axes are worked out once, by the same computation.
    static const PlaneAxes up = axesOf(AcGeVector3d(0.0, 0.0, 1.0));
    static const PlaneAxes down = axesOf(AcGeVector3d(0.0, 0.0, -1.0));
    const PlaneAxes axes = isWorldZ(normal, 1.0) ? up : (isWorldZ(normal, -1.0) ? down : axesOf(normal));
    origin_ = origin;
    uAxis_ = axes.u;
    vAxis_ = axes.v;
    normal_ = axes.n;
    return *this;
}

AcGePlane& AcGePlane::set(const AcGePoint3d& origin, const AcGeVector3d& uAxis, const AcGeVector3d& vAxis)
{
    setFrame(origin, uAxis, vAxis);
    return *this;
}

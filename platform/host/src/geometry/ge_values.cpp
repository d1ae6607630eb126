// Geometry values: tolerances, the global tolerance, and the point and vector
// operations that are not inline in host/ge.h. Matrices and planes are in
// ge_matrix.cpp and ge_plane.cpp.
#include <algorithm>
#include <cmath>

#include "host/ge.h"
#include "host/tolerances.h"

AcGeTol::AcGeTol() : equalPoint_(HostTol::kDefaultEqualPoint), equalVector_(HostTol::kDefaultEqualVector) {}

AcGeTol AcGeContext::gTol;

const AcGeVector2d AcGeVector2d::kIdentity(0.0, 0.0);
const AcGeVector2d AcGeVector2d::kXAxis(1.0, 0.0);
const AcGeVector2d AcGeVector2d::kYAxis(0.0, 1.0);
const AcGePoint2d AcGePoint2d::kOrigin(0.0, 0.0);
const AcGeVector3d AcGeVector3d::kIdentity(0.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kXAxis(1.0, 0.0, 0.0);
const AcGeVector3d AcGeVector3d::kYAxis(0.0, 1.0, 0.0);
const AcGeVector3d AcGeVector3d::kZAxis(0.0, 0.0, 1.0);
const AcGePoint3d AcGePoint3d::kOrigin(0.0, 0.0, 0.0);

bool AcGePoint2d::isEqualTo(const AcGePoint2d& p, const AcGeTol& tol) const
{
    // <= so that a zero tolerance still accepts the identical point.
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint2d& AcGePoint2d::transformBy(const AcGeMatrix2d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2];
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2];
    x = nx;
    y = ny;
    return *this;
}

AcGeVector2d& AcGeVector2d::transformBy(const AcGeMatrix2d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y;
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y;
    x = nx;
    y = ny;
    return *this;
}

AcGeVector3d AcGeVector3d::normal(const AcGeTol& tol) const
{
    AcGeVector3d v = *this;
    return v.normalize(tol);
}

AcGeVector3d& AcGeVector3d::normalize(const AcGeTol& tol)
{
    double len = length();
    if (std::isinf(len) && std::isfinite(x) && std::isfinite(y) && std::isfinite(z)) {
        // The squares overflow: scale by the largest component first (only
        // then, so that every other vector keeps its rounding).
        const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
        x /= largest;
        y /= largest;
        z /= largest;
        len = length();
    }
    // A vector too short to have a direction stays as it is (zero, or the
    // tiny input), as the host does; NaN fails the test and stays NaN.
    if (!(len > tol.equalVector()))
        return *this;
    x /= len;
    y /= len;
    z /= len;
    return *this;
}

bool AcGeVector3d::isZeroLength(const AcGeTol& tol) const { return length() <= tol.equalVector(); }

bool AcGeVector3d::isEqualTo(const AcGeVector3d& v, const AcGeTol& tol) const
{
    return (*this - v).length() <= tol.equalVector();
}

bool AcGeVector3d::isParallelTo(const AcGeVector3d& v, const AcGeTol& tol) const
{
    const double la = length(), lb = v.length();
    if (!(la > tol.equalVector()) || !(lb > tol.equalVector()))
        return false;
    // The sine of the angle between the two directions.
    return (crossProduct(v) / (la * lb)).length() <= tol.equalVector();
}

AcGeVector3d AcGeVector3d::perpVector() const
{
    // The arbitrary-axis rule: near the world Z axis the perpendicular is
    // taken from world Y, elsewhere from world Z.
    constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
    const AcGeVector3d n = normal();
    const AcGeVector3d worldY(0.0, 1.0, 0.0), worldZ(0.0, 0.0, 1.0);
    AcGeVector3d axis = (std::fabs(n.x) < kArbitraryAxisLimit && std::fabs(n.y) < kArbitraryAxisLimit)
                            ? worldY.crossProduct(n)
                            : worldZ.crossProduct(n);
    return axis.normalize();
}

AcGeVector3d& AcGeVector3d::transformBy(const AcGeMatrix3d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z;
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z;
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z;
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

bool AcGePoint3d::isEqualTo(const AcGePoint3d& p, const AcGeTol& tol) const
{
    return distanceTo(p) <= tol.equalPoint();
}

AcGePoint3d& AcGePoint3d::transformBy(const AcGeMatrix3d& m)
{
    const double nx = m.entry[0][0] * x + m.entry[0][1] * y + m.entry[0][2] * z + m.entry[0][3];
    const double ny = m.entry[1][0] * x + m.entry[1][1] * y + m.entry[1][2] * z + m.entry[1][3];
    const double nz = m.entry[2][0] * x + m.entry[2][1] * y + m.entry[2][2] * z + m.entry[2][3];
    x = nx;
    y = ny;
    z = nz;
    return *this;
}

AcGePoint3d AcGePoint3d::project(const AcGePlane& plane, const AcGeVector3d& dir) const
{
    const AcGeVector3d n = plane.normal();
    const double along = dir.dotProduct(n);
    const double dirLen = dir.length();
    // A direction parallel to the plane never meets it: the point stays.
    if (!(std::fabs(along) > AcGeContext::gTol.equalVector() * dirLen))
        return *this;
    const double s = (plane.pointOnPlane() - *this).dotProduct(n) / along;
    return *this + dir * s;
}

AcGePoint3d AcGePoint3d::orthoProject(const AcGePlane& plane) const { return project(plane, plane.normal()); }

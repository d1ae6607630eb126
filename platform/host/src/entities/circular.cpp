// Shared geometry of arcs and circles.
#include "entities/circular.h"

#include <cmath>

#include "host/tolerances.h"

namespace hostcurve {

// Turns points into angles on a circle and back into arc parameters, and carries a circle through
// a matrix. CircleGeom::set must succeed before the angles mean anything, since it makes the unit
// normal and the axes they are measured from. Angles come out within one turn from zero, and
// angleOnArc then shifts them into the arc's own range.
double normalizeAngle(double a)
{
    // fmod returns an angle inside one turn exactly as it is (every angle
    // atan2 gives): skipped for those.
    double r = std::fabs(a) < kTwoPi ? a : std::fmod(a, kTwoPi);
    if (r < 0.0)
        r += kTwoPi;
    // Adding a turn to a tiny negative angle such as -1e-20 rounds to exactly 2 pi, which must
    // become 0.
    if (r >= kTwoPi)
        r = 0.0;
    return r;
}

bool CircleGeom::set(const AcGePoint3d& c, const AcGeVector3d& n, double r)
{
    // unitNormal writes the member directly, so it stands last: a failed set changes nothing.
    if (!finite(c) || !std::isfinite(r) || r < 0.0 || !unitNormal(n, normal))
        return false;
    center = c;
    radius = r;
    ocsAxes(normal, x, y);
    return true;
}

double CircleGeom::angleOf(const AcGePoint3d& p, double& offCircle) const
{
    const AcGeVector3d v = p - center;
    const double px = v.dotProduct(x), py = v.dotProduct(y), h = v.dotProduct(normal);
    // With radius 5, a point 8 from the axis and 4 above the plane is hypot(3, 4) = 5 off.
    offCircle = std::hypot(std::hypot(px, py) - radius, h);
    return normalizeAngle(std::atan2(py, px));
}

double CircleGeom::angleOf(const AcGePoint3d& p) const
{
    const AcGeVector3d v = p - center;
    return normalizeAngle(std::atan2(v.dotProduct(y), v.dotProduct(x)));
}

bool angleOnArc(const CircleGeom& g, const AcGePoint3d& p, double start, double end, double tol, double& param)
{
    double off = 0.0;
    double a = g.angleOf(p, off);
    if (off > tol)
        return false;
    // Into [start, start + 2 pi).
    while (a < start)
        a += kTwoPi;
    while (a >= start + kTwoPi)
        a -= kTwoPi;
    if (a <= end) {
        param = a;
        return true;
    }
    // Angle times radius is a length, comparable with tol.
    if ((a - end) * g.radius <= tol) {
        param = end;
        return true;
    }
    // A point just before the start was shifted to nearly start + 2 pi, so its gap is measured
    // from there.
    if ((start + kTwoPi - a) * g.radius <= tol) {
        param = start;
        return true;
    }
    return false;
}

bool transformCircle(CircleGeom& g, const AcGeMatrix3d& m, bool& mirrored)
{
    if (movesAlongWorldZ(m, g.normal)) {
        // Only the centre moves; the normal, its axes and the radius stay.
        AcGePoint3d c = g.center;
        c.transformBy(m);
        if (!finite(c))
            return false;
        g.center = c;
        mirrored = false;
        return true;
    }
    if (!m.isUniScaledOrtho())
        return false;
    AcGePoint3d c = g.center;
    c.transformBy(m);
    AcGeVector3d n;
    if (!transformNormal(g.normal, m, n))
        return false;
    mirrored = m.det() < 0.0;
    return g.set(c, n, g.radius * m.scale());
}

} // namespace hostcurve

// The geometry of a lightweight polyline that its property and curve files
// share: its coordinate system (the arbitrary-axis rule at its elevation)
// and its segments as kernel elements.
#pragma once

#include <algorithm>
#include <cmath>

#include "entities/curve_support.h"
#include "geometry/path.h"
#include "host/tolerances.h"

namespace hostpolyline {

using hostgeom::Element;
using hostgeom::V2;

struct Ocs {
    AcGeVector3d x, y, n;
    double elevation = 0.0;
    AcGePoint3d toWorld(V2 p) const { return AcGePoint3d::kOrigin + x * p.x + y * p.y + n * elevation; }
    V2 toOcs(const AcGePoint3d& p, double& height) const
    {
        const AcGeVector3d v = p.asVector();
        height = v.dotProduct(n) - elevation;
        return {v.dotProduct(x), v.dotProduct(y)};
    }
};

inline Ocs ocsOf(const AcGeVector3d& normal, double elevation)
{
    Ocs o;
    hostcurve::unitNormal(normal, o.n);
    hostcurve::ocsAxes(o.n, o.x, o.y);
    o.elevation = elevation;
    return o;
}

inline V2 v2(const AcGePoint2d& p) { return {p.x, p.y}; }


// The polyline's segments in its own 2D coordinates.
struct Segments {
    const std::vector<AcDbPolyline::Vertex>& v;
    bool closed;
    unsigned int count() const
    {
        const unsigned int n = static_cast<unsigned int>(v.size());
        return n == 0 ? 0 : (closed ? n : n - 1);
    }
    Element at(unsigned int i) const
    {
        const unsigned int n = static_cast<unsigned int>(v.size());
        return hostgeom::makeBulgeSegment(v2(v[i].point), v2(v[(i + 1) % n].point), v[i].bulge);
    }
    // The 2D point at a parameter in [0, count()]; whole parameters give the
    // vertex itself.
    V2 pointAt(double t) const
    {
        const unsigned int n = static_cast<unsigned int>(v.size());
        if (count() == 0)
            return v2(v[0].point);
        double whole = std::floor(t);
        if (whole >= count())
            whole = count() - 1;
        const unsigned int i = static_cast<unsigned int>(whole);
        const double local = t - whole;
        if (local == 0.0)
            return v2(v[i].point);
        if (local == 1.0)
            return v2(v[(i + 1) % n].point);
        return hostgeom::pointAt(at(i), local);
    }
};

inline bool finiteData(const std::vector<AcDbPolyline::Vertex>& vs, const AcGeVector3d& n, double elevation)
{
    AcGeVector3d unit;
    if (!hostcurve::unitNormal(n, unit) || !std::isfinite(elevation))
        return false;
    for (const AcDbPolyline::Vertex& v : vs)
        if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) || !std::isfinite(v.bulge))
            return false;
    return true;
}

inline bool clampParam(double& t, double end)
{
    const double slack = std::max(end, 1.0) * HostTol::kParamRangeRelative;
    if (!(t >= -slack && t <= end + slack))
        return false;
    t = std::clamp(t, 0.0, end);
    return true;
}

inline double magnitudeOf(const std::vector<AcDbPolyline::Vertex>& vs, double elevation)
{
    double m = std::fabs(elevation);
    for (const AcDbPolyline::Vertex& v : vs)
        m = std::max({m, std::fabs(v.point.x), std::fabs(v.point.y)});
    return m;
}


} // namespace hostpolyline

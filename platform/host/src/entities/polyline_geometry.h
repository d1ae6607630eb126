// The geometry of a lightweight polyline that its property and curve files
// share: its coordinate system (the arbitrary-axis rule at its elevation),
// its segments as kernel elements, and what the polyline keeps of them.
//
// Kept: the segments in the polyline's own coordinates, their boxes and the
// lengths from its start to each vertex (made together on first use);
// whether its data are finite, its coordinate system and the magnitude of its
// coordinates; its vertices in space; a box tree over the segments of a long
// polyline (made on its first search for a point); and its path in the last
// frame an intersection asked for. Every change of the vertices, bulges, closed flag,
// normal or elevation forgets them (a change of the plane alone, only what
// depends on it); a change needs the polyline open for write, so no reader
// holds them then. Made under a lock, so that readers on several threads may
// ask at once.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "entities/curve_support.h"
#include "geometry/element_index.h"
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

inline double magnitudeOf(const std::vector<AcDbPolyline::Vertex>& vs, double elevation)
{
    double m = std::fabs(elevation);
    for (const AcDbPolyline::Vertex& v : vs)
        m = std::max({m, std::fabs(v.point.x), std::fabs(v.point.y)});
    return m;
}

inline unsigned int segmentCount(const std::vector<AcDbPolyline::Vertex>& v, bool closed)
{
    const unsigned int n = static_cast<unsigned int>(v.size());
    return n == 0 ? 0 : (closed ? n : n - 1);
}

// The polyline's segments in its own 2D coordinates.
struct Segments {
    const std::vector<AcDbPolyline::Vertex>& v;
    bool closed;
    const std::vector<Element>& e; // e[i] runs from vertex i to the next
    unsigned int count() const { return segmentCount(v, closed); }
    const Element& at(unsigned int i) const { return e[i]; }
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

// What a search for a point on a long polyline keeps: a box tree over its
// segments.
struct PointSearch {
    explicit PointSearch(const std::vector<Element>& segments) : index(segments) {}
    hostgeom::ElementIndex index;
};

} // namespace hostpolyline

struct AcDbPolyline::Derived {
    std::mutex mutex;
    bool ready = false; // segments and lengths made
    std::vector<hostgeom::Element> segments;
    std::vector<hostgeom::Box2> boxes; // the segments' boxes, side by side
    std::vector<double> lengths;       // from the start to each vertex
    // What also depends on the normal and the elevation.
    bool placed = false; // finite, ocs and magnitude made
    bool finite = false; // the vertices, bulges, normal and elevation
    hostpolyline::Ocs ocs;  // only when finite
    double magnitude = 0.0; // of the vertices and the elevation
    // The vertices in space and whether every bulge is finite, as the
    // kernel's shape of the curve takes them (curve_support.cpp).
    bool shaped = false;
    bool bulgesFinite = false;
    std::vector<AcGePoint3d> worldVertices;
    std::unique_ptr<const hostpolyline::PointSearch> search; // made on a long polyline's first search
    hostcurve::KeptPath path;

    void clear()
    {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            ready = false;
            segments.clear();
            boxes.clear();
            lengths.clear();
            placed = false;
            shaped = false;
            search.reset();
        }
        path.clear();
    }
    // The normal or the elevation changed, and nothing else.
    void planeChanged()
    {
        {
            const std::lock_guard<std::mutex> guard(mutex);
            placed = false;
            shaped = false;
        }
        path.clear();
    }
};

namespace hostpolyline {

// The segments and lengths, and whether the data are finite, the
// coordinate system and the magnitude, of the polyline whose vertices,
// closed flag, normal and elevation are given, made now unless they are kept.
inline const AcDbPolyline::Derived& madeSegments(AcDbPolyline::Derived& d,
                                                 const std::vector<AcDbPolyline::Vertex>& v, bool closed,
                                                 const AcGeVector3d& normal, double elevation)
{
    const std::lock_guard<std::mutex> guard(d.mutex);
    if (!d.placed) {
        d.finite = finiteData(v, normal, elevation);
        if (d.finite)
            d.ocs = ocsOf(normal, elevation);
        d.magnitude = magnitudeOf(v, elevation);
        d.placed = true;
    }
    if (!d.ready) {
        const unsigned int n = static_cast<unsigned int>(v.size());
        const unsigned int count = segmentCount(v, closed);
        d.segments.clear();
        d.segments.reserve(count);
        d.boxes.clear();
        d.boxes.reserve(count);
        d.lengths.assign(1, 0.0);
        for (unsigned int i = 0; i < count; ++i) {
            d.segments.push_back(hostgeom::makeBulgeSegment(v2(v[i].point), v2(v[(i + 1) % n].point), v[i].bulge));
            d.boxes.push_back(d.segments.back().box);
            d.lengths.push_back(d.lengths.back() + hostgeom::elementLength(d.segments.back()));
        }
        d.ready = true;
    }
    return d;
}

// The point search over the kept segments, made now unless it is kept.
inline const PointSearch& pointSearchOf(AcDbPolyline::Derived& d)
{
    const std::lock_guard<std::mutex> guard(d.mutex);
    if (!d.search)
        d.search = std::make_unique<PointSearch>(d.segments);
    return *d.search;
}

// The polyline's segments over the kept ones.
inline Segments segmentsOf(const AcDbPolyline::Derived& d, const std::vector<AcDbPolyline::Vertex>& v, bool closed)
{
    return Segments{v, closed, d.segments};
}

inline bool clampParam(double& t, double end)
{
    const double slack = std::max(end, 1.0) * HostTol::kParamRangeRelative;
    if (!(t >= -slack && t <= end + slack))
        return false;
    t = std::clamp(t, 0.0, end);
    return true;
}

} // namespace hostpolyline

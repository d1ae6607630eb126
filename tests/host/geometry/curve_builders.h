// Short builders for the curves of the kernel's tests: lines, arcs, circles,
// polylines and splines in the world XY plane (or at a height), owned by
// unique_ptr, and a comparison of point lists.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "host/db_curves.h"

namespace geomtest {

using CurvePtr = std::unique_ptr<AcDbCurve>;

// Both ends take the same z, so the line is parallel to the XY plane at any height.
inline CurvePtr line(double x0, double y0, double x1, double y1, double z = 0.0)
{
    return std::make_unique<AcDbLine>(AcGePoint3d(x0, y0, z), AcGePoint3d(x1, y1, z));
}

// Angles are in radians, counterclockwise about Z. An a1 below a0 makes the arc cross angle 0:
// from 5.5 to 1.0 the end parameter is 1.0 + 2 pi.
inline CurvePtr arc(double cx, double cy, double r, double a0, double a1)
{
    return std::make_unique<AcDbArc>(AcGePoint3d(cx, cy, 0.0), AcGeVector3d::kZAxis, r, a0, a1);
}

inline CurvePtr circle(double cx, double cy, double r, double z = 0.0)
{
    return std::make_unique<AcDbCircle>(AcGePoint3d(cx, cy, z), AcGeVector3d::kZAxis, r);
}

// The bulge is the tangent of a quarter of the arc's angle, so 1.0 is a half circle. Bulge and
// widths belong to the segment that starts at this vertex.
struct Vtx {
    double x, y, bulge = 0.0, w0 = 0.0, w1 = 0.0;
};

inline std::unique_ptr<AcDbPolyline> pline(const std::vector<Vtx>& vs, bool closed = false, double elevation = 0.0,
                                           const AcGeVector3d& normal = AcGeVector3d::kZAxis)
{
    auto p = std::make_unique<AcDbPolyline>(static_cast<unsigned int>(vs.size()));
    p->setNormal(normal);
    for (unsigned int i = 0; i < vs.size(); ++i) {
        p->addVertexAt(i, AcGePoint2d(vs[i].x, vs[i].y), vs[i].bulge, vs[i].w0, vs[i].w1);
    }
    p->setClosed(closed);
    p->setElevation(elevation);
    return p;
}

inline std::unique_ptr<AcDbSpline> fitSpline(const std::vector<AcGePoint3d>& pts,
                                             const AcGeVector3d& t0 = AcGeVector3d(),
                                             const AcGeVector3d& t1 = AcGeVector3d())
{
    AcGePoint3dArray a;
    for (const AcGePoint3d& p : pts)
        a.append(p);
    // Order 4 means degree 3, and the fit tolerance of 0.0 asks for a curve through the points
    // themselves.
    return std::make_unique<AcDbSpline>(a, t0, t1, 4, 0.0);
}

inline std::unique_ptr<AcDbSpline> nurbs(int degree, const std::vector<AcGePoint3d>& pts,
                                         const std::vector<double>& knots, const std::vector<double>& weights = {})
{
    AcGePoint3dArray a;
    for (const AcGePoint3d& p : pts)
        a.append(p);
    AcGeDoubleArray k, w;
    for (double v : knots)
        k.append(v);
    for (double v : weights)
        w.append(v);
    // Giving weights is what makes the spline rational. It takes pts.size() + degree + 1 knots, 6
    // for three points of degree 2; knots out of order give an object whose isNull() is true.
    return std::make_unique<AcDbSpline>(degree, !weights.empty(), false, false, a, k, w);
}

inline double length(const AcDbCurve& c)
{
    // The distance at the end parameter is the whole length; d starts at -1 so that a value never
    // written cannot pass for a length.
    double e = 0.0, d = -1.0;
    c.getEndParam(e);
    c.getDistAtParam(e, d);
    return d;
}

// Sorted by x, then y, so that lists compare regardless of order.
inline std::vector<AcGePoint3d> sorted(const AcGePoint3dArray& pts)
{
    std::vector<AcGePoint3d> v(pts.begin(), pts.end());
    std::sort(v.begin(), v.end(), [](const AcGePoint3d& a, const AcGePoint3d& b) {
        return a.x < b.x || (a.x == b.x && (a.y < b.y || (a.y == b.y && a.z < b.z)));
    });
    return v;
}

// Frees the pieces of a split.
struct Pieces {
    AcDbVoidPtrArray items;
    ~Pieces()
    {
        // getSplitCurves hands over raw pointers, and this destructor frees them even when a
        // failed ASSERT leaves the test early.
        for (void* p : items)
            delete static_cast<AcDbEntity*>(p);
    }
    AcDbCurve* at(int i) const { return static_cast<AcDbCurve*>(items[i]); }
    int size() const { return items.length(); }
};

} // namespace geomtest

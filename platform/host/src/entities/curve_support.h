// What the five curve classes share: the test host's slow-down hook, finite
// checks, entity coordinate systems (the arbitrary-axis rule), the plane
// frame in which two curves are intersected, and the projection of each
// curve class into a frame as a path of the kernel.
//
// Not here: the curves' own parameters and pieces (one file per class) and
// the intersection dispatch (intersect_with.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "geometry/path.h"
#include "host/db_curves.h"

namespace hostcurve {

using hostgeom::V2;

// Every public curve operation opens one of these first: the outermost on a
// thread sleeps for the test host's curve operation delay when one is set
// (so an operation that calls others sleeps once), and costs one atomic
// read otherwise.
class CurveOperation {
public:
    CurveOperation();
    ~CurveOperation();
    CurveOperation(const CurveOperation&) = delete;
    CurveOperation& operator=(const CurveOperation&) = delete;
};

// The test host's injected refusals (TestHost::refuseSplits, refusePlanes):
// true when this split or plane query is to fail. Each call consumes one
// from the count; a split also runs the action of TestHost::atSplit when its
// turn has come.
bool splitRefused();
bool planeRefused();

inline bool finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
inline bool finite(const AcGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool finite(const AcGeMatrix3d& m)
{
    for (const auto& row : m.entry)
        for (double v : row)
            if (!std::isfinite(v))
                return false;
    return true;
}
inline double magnitude(const AcGePoint3d& p) { return std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); }

// The entity coordinate system of a normal: its X and Y axes by the
// arbitrary-axis rule (the normal (0, 0, 1) gives the world axes exactly).
void ocsAxes(const AcGeVector3d& unitNormal, AcGeVector3d& xAxis, AcGeVector3d& yAxis);
// The unit normal, or false for a zero or non-finite one.
bool unitNormal(const AcGeVector3d& normal, AcGeVector3d& unit);

// The unit normal of a normal carried through a matrix, with the rounding
// of the transformation removed from a world axis (see kAxisRounding);
// false when the matrix flattens it.
bool transformNormal(const AcGeVector3d& normal, const AcGeMatrix3d& m, AcGeVector3d& out);
// The same rounding removed from a unit vector.
AcGeVector3d snapToAxis(const AcGeVector3d& unit);

// True when the matrix leaves directions exactly as they are (its 3 x 3
// part is the identity to the bit: the identity or a move) and the normal is
// (0, 0, 1) or (0, 0, -1) with zeros of positive sign. transformNormal then
// gives back that normal, the scale is exactly 1 and there is no mirror, so
// a curve on the world Z axis need only carry its points through the matrix.
bool movesAlongWorldZ(const AcGeMatrix3d& xform, const AcGeVector3d& normal);

// The point tolerance around the given coordinates (absolute gTol, growing
// with the magnitude where the absolute value drops below double resolution).
double pointTolerance(double magnitude);

// A plane's 2D coordinates. The origin is the plane's point nearest the world
// origin, so that a plane of world Z maps (x, y, z) to (x, y) and back exactly.
struct Frame {
    AcGePoint3d origin;
    AcGeVector3d u, v, n;

    static Frame of(const AcGePoint3d& pointOnPlane, const AcGeVector3d& unitNormal);
    V2 to2d(const AcGePoint3d& p) const
    {
        const AcGeVector3d d = p - origin;
        return {d.dotProduct(u), d.dotProduct(v)};
    }
    double height(const AcGePoint3d& p) const { return (p - origin).dotProduct(n); }
    AcGePoint3d to3d(V2 p) const { return origin + u * p.x + v * p.y; }
};

// The geometry of one curve as the kernel sees it.
struct CurveShape {
    enum Kind { kStraight, kPlanar, kNonPlanar };
    Kind kind = kPlanar;
    AcGePoint3d pointOnPlane;  // planar: a point of the plane
    AcGeVector3d normal;       // planar: the unit normal
    AcGePoint3d lineStart, lineEnd; // straight: the ends
    // Points that must lie in a plane for the curve to lie in it.
    std::vector<AcGePoint3d> planePoints;
    double magnitude = 0.0;
};

// The shape of one of the five curve classes; false when its data are not
// finite or it is not a curve (a null spline).
bool shapeOf(const AcDbCurve* curve, CurveShape& shape);
// The curve as a path in the frame; false for a class the kernel lacks.
bool pathOf(const AcDbCurve* curve, const Frame& frame, hostgeom::Path& path);

// A curve's path in one frame, as a curve keeps it.
struct FramedPath {
    Frame frame;
    hostgeom::Path path;
};

// True when the frames are the same to the bit (a path made in one is then
// the path made in the other).
bool sameFrame(const Frame& a, const Frame& b);

// The path of the last frame asked for, kept by a curve until it changes
// (polylines, splines, arcs and circles). Safe to use from
// several threads at once; a path handed out stays alive while it is held,
// even when another frame replaces it here.
class KeptPath {
public:
    // The kept path when it was made in exactly this frame, else the one
    // build(path) makes, kept in its place.
    template <typename Build>
    std::shared_ptr<const FramedPath> get(const Frame& frame, Build build)
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        if (!kept_ || !sameFrame(kept_->frame, frame)) {
            auto made = std::make_shared<FramedPath>();
            made->frame = frame;
            build(made->path);
            kept_ = std::move(made);
        }
        return kept_;
    }
    void clear()
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        kept_.reset();
    }

private:
    std::mutex mutex_;
    std::shared_ptr<const FramedPath> kept_;
};

// The kept path of a curve that makes it on first use (arcs and circles,
// most of whose pieces are never intersected): the curve holds a pointer,
// null until then, and deletes what it points to. One of several threads
// asking at once makes it; the others use that one.
KeptPath& keptPathOf(std::atomic<KeptPath*>& holder);
// Forgets the path a holder keeps, if any; for a change of the curve, which
// needs it open for write (no reader holds the path then).
void forgetPath(std::atomic<KeptPath*>& holder);
// A setter's status, the kept path forgotten when the change was made.
inline Acad::ErrorStatus forgetOnChange(Acad::ErrorStatus es, std::atomic<KeptPath*>& holder)
{
    if (es == Acad::eOk)
        forgetPath(holder);
    return es;
}

// A curve's path in a frame for one computation: the path the curve keeps,
// or one made here for the curves that keep none.
class PathInFrame {
public:
    // False for a class the kernel lacks or a curve that is not one.
    bool set(const AcDbCurve* curve, const Frame& frame);
    const hostgeom::Path& path() const { return kept_ ? kept_->path : own_; }
    // Lets go of a kept path (a reused object would hold it until its next use).
    void release() { kept_.reset(); }

private:
    std::shared_ptr<const FramedPath> kept_;
    hostgeom::Path own_;
};

// Distance from a 2D point to a path.
double distanceToPath(const hostgeom::Path& path, V2 p);

inline AcGeTol tolOf(double equalPoint)
{
    AcGeTol t = AcGeContext::gTol;
    t.setEqualPoint(equalPoint);
    return t;
}

// The ascending parameters at which a curve is cut: params inside the
// range, repeats (points within the point tolerance) dropped. For a closed
// curve a parameter at the end counts as the start.
template <typename PointAt>
std::vector<double> cutParams(const AcGeDoubleArray& params, double start, double end, bool closed,
                              double tol, PointAt pointAt);

// Rank of a class in the canonical order of intersection operands, -1 for
// a class the kernel does not intersect.
int classRank(const AcDbEntity* e);

} // namespace hostcurve

#include "entities/curve_support_inl.h"

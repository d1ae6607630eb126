// Shared parts of the five curve classes: the slow-down hook, coordinate
// systems, tolerances, shapes and the projection of each class into a frame.
#include "entities/curve_support.h"

#include <cmath>
#include <cstring>
#include <thread>

#include "db/host_state.h"
#include "entities/circular.h"
#include "entities/polyline_geometry.h"
#include "entities/spline_data.h"
#include "host/test_host.h"
#include "host/tolerances.h"

namespace hostcurve {

using hostgeom::Element;
using hostgeom::H3;
using hostgeom::Path;

namespace {
thread_local int operationDepth = 0;
}

CurveOperation::CurveOperation()
{
    if (operationDepth++ > 0)
        return;
    const std::chrono::microseconds delay = TestHost::curveOperationDelay();
    if (delay.count() > 0)
        std::this_thread::sleep_for(delay);
}

CurveOperation::~CurveOperation() { --operationDepth; }

bool splitRefused() { return hostdb::takeSplitRefusal(); }

bool planeRefused() { return hostdb::takePlaneRefusal(); }

void ocsAxes(const AcGeVector3d& n, AcGeVector3d& xAxis, AcGeVector3d& yAxis)
{
    // The world Z axis either way, the common case, without arithmetic.
    if (n.x == 0.0 && n.y == 0.0 && (n.z == 1.0 || n.z == -1.0)) {
        xAxis = AcGeVector3d(n.z, 0.0, 0.0);
        yAxis = AcGeVector3d(0.0, 1.0, 0.0);
        return;
    }
    xAxis = n.perpVector();
    yAxis = n.crossProduct(xAxis);
    // Already unit for a unit normal; normalising again only loses the
    // exact world axes.
    if (!(n.x == 0.0 && n.y == 0.0))
        yAxis.normalize();
}

bool unitNormal(const AcGeVector3d& normal, AcGeVector3d& unit)
{
    if (!finite(normal))
        return false;
    const double len = normal.length();
    if (!(len > 0.0))
        return false;
    if (std::isinf(len)) {
        // The squares overflow; AcGeVector3d::normal scales first.
        unit = normal.normal();
        return true;
    }
    unit = len == 1.0 ? normal : normal / len;
    return true;
}

AcGeVector3d snapToAxis(const AcGeVector3d& u)
{
    const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    const double k = HostTol::kAxisRounding;
    if (ax <= k && ay <= k && az > 0.0)
        return {0.0, 0.0, u.z > 0.0 ? 1.0 : -1.0};
    if (ax <= k && az <= k && ay > 0.0)
        return {0.0, u.y > 0.0 ? 1.0 : -1.0, 0.0};
    if (ay <= k && az <= k && ax > 0.0)
        return {u.x > 0.0 ? 1.0 : -1.0, 0.0, 0.0};
    return u;
}

bool transformNormal(const AcGeVector3d& normal, const AcGeMatrix3d& m, AcGeVector3d& out)
{
    AcGeVector3d n = normal;
    n.transformBy(m);
    AcGeVector3d unit;
    if (!unitNormal(n, unit))
        return false;
    out = snapToAxis(unit);
    return true;
}

bool movesAlongWorldZ(const AcGeMatrix3d& xform, const AcGeVector3d& normal)
{
    // Exact comparisons on purpose: only these bits make the steps no-ops.
    for (int r = 0; r < 3; ++r) {
        const double* row = xform.entry[r];
        const double* unit = AcGeMatrix3d::kIdentity.entry[r];
        if (std::memcmp(row, unit, 3 * sizeof(double)) != 0)
            return false;
    }
    const double n[2] = {normal.x, normal.y}, zeros[2] = {0.0, 0.0};
    return std::memcmp(n, zeros, sizeof n) == 0 && (normal.z == 1.0 || normal.z == -1.0);
}

double pointTolerance(double mag) { return hostgeom::pointTolerance(AcGeContext::gTol.equalPoint(), mag); }

Frame Frame::of(const AcGePoint3d& pointOnPlane, const AcGeVector3d& n)
{
    Frame f;
    f.n = n;
    ocsAxes(n, f.u, f.v);
    f.origin = AcGePoint3d::kOrigin + n * pointOnPlane.asVector().dotProduct(n);
    return f;
}

namespace {

// The polyline's vertices in space, as getPointAt gives them (its
// coordinate system made once).
void addPolylinePoints(const AcDbPolyline* pl, std::vector<AcGePoint3d>& out)
{
    const hostpolyline::Ocs ocs = hostpolyline::ocsOf(pl->normal(), pl->elevation());
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
        AcGePoint2d p;
        pl->getPointAt(i, p);
        out.push_back(ocs.toWorld(hostpolyline::v2(p)));
    }
}

// The polyline's vertices in space and whether its bulges are finite, kept
// by the polyline until it changes.
const AcDbPolyline::Derived& keptShape(const AcDbPolyline* pl)
{
    AcDbPolyline::Derived& d = pl->derived();
    const std::lock_guard<std::mutex> guard(d.mutex);
    if (!d.shaped) {
        d.worldVertices.clear();
        addPolylinePoints(pl, d.worldVertices);
        d.bulgesFinite = true;
        for (unsigned int i = 0; i < pl->numVerts() && d.bulgesFinite; ++i) {
            double b = 0.0;
            pl->getBulgeAt(i, b);
            d.bulgesFinite = std::isfinite(b);
        }
        d.shaped = true;
    }
    return d;
}

bool finiteAll(const std::vector<AcGePoint3d>& ps)
{
    for (const AcGePoint3d& p : ps)
        if (!finite(p))
            return false;
    return true;
}

double magnitudeOf(const std::vector<AcGePoint3d>& ps)
{
    double m = 0.0;
    for (const AcGePoint3d& p : ps)
        m = std::max(m, magnitude(p));
    return m;
}

} // namespace

bool shapeOf(const AcDbCurve* curve, CurveShape& s)
{
    s.planePoints.clear();
    AcRxClass* cls = curve->isA();
    if (cls == AcDbLine::desc()) {
        const auto* l = static_cast<const AcDbLine*>(curve);
        s.kind = CurveShape::kStraight;
        s.lineStart = l->startPoint();
        s.lineEnd = l->endPoint();
        s.planePoints = {s.lineStart, s.lineEnd};
    } else if (cls == AcDbArc::desc() || cls == AcDbCircle::desc()) {
        AcGePoint3d c;
        AcGeVector3d n;
        double r;
        if (cls == AcDbArc::desc()) {
            const auto* a = static_cast<const AcDbArc*>(curve);
            c = a->center();
            n = a->normal();
            r = a->radius();
        } else {
            const auto* a = static_cast<const AcDbCircle*>(curve);
            c = a->center();
            n = a->normal();
            r = a->radius();
        }
        if (!unitNormal(n, s.normal) || !finite(c) || !std::isfinite(r))
            return false;
        s.kind = CurveShape::kPlanar;
        s.pointOnPlane = c;
        AcGeVector3d x, y;
        ocsAxes(s.normal, x, y);
        s.planePoints = {c + x * r, c + y * r, c - x * r, c - y * r};
    } else if (curve->isKindOf(AcDbPolyline::desc())) {
        const auto* pl = static_cast<const AcDbPolyline*>(curve);
        if (!unitNormal(pl->normal(), s.normal) || !std::isfinite(pl->elevation()))
            return false;
        s.kind = CurveShape::kPlanar;
        s.pointOnPlane = AcGePoint3d::kOrigin + s.normal * pl->elevation();
        const AcDbPolyline::Derived& kept = keptShape(pl);
        s.planePoints = kept.worldVertices;
        if (!kept.bulgesFinite)
            return false;
    } else if (cls == AcDbSpline::desc()) {
        const auto* sp = static_cast<const AcDbSpline*>(curve);
        const AcDbSpline::Data& d = sp->data();
        if (d.null)
            return false;
        for (int i = 0; i < d.curve.numControlPoints(); ++i)
            s.planePoints.push_back(d.curve.controlPoint(i));
        switch (d.planarity) {
        case AcDb::kPlanar:
            s.kind = CurveShape::kPlanar;
            break;
        case AcDb::kLinear:
            s.kind = CurveShape::kStraight;
            break;
        default:
            s.kind = CurveShape::kNonPlanar;
        }
        s.pointOnPlane = d.planeOrigin;
        s.normal = d.planeNormal;
        s.lineStart = d.lineStart;
        s.lineEnd = d.lineEnd;
    } else {
        return false;
    }
    if (!finiteAll(s.planePoints))
        return false;
    s.magnitude = magnitudeOf(s.planePoints);
    return true;
}

namespace {

// The polyline's segments in the frame, its repeated vertices left out.
// Where the frame gives a segment's ends exactly as the polyline's own
// coordinates hold them (to the sign of a zero) and the same turning, the
// segment is the one the polyline keeps, if it keeps its segments.
void polylinePath(const AcDbPolyline* pl, const Frame& f, Path& path)
{
    const unsigned int n = pl->numVerts();
    AcGeVector3d un;
    unitNormal(pl->normal(), un);
    const double orient = un.dotProduct(f.n) >= 0.0 ? 1.0 : -1.0;
    const unsigned int segs = n == 0 ? 0 : (pl->isClosed() ? n : n - 1);
    // At once: a long polyline's elements grown by doubling would be copied
    // again and again, each time into memory never touched before.
    path.elements.reserve(segs);
    const AcDbPolyline::Derived& kept = keptShape(pl);
    const std::vector<AcGePoint3d>& world = kept.worldVertices; // as getPointAt gives them
    const std::vector<hostgeom::Element>* own = nullptr;
    {
        AcDbPolyline::Derived& d = pl->derived();
        const std::lock_guard<std::mutex> guard(d.mutex);
        if (d.ready && orient == 1.0)
            own = &d.segments;
    }
    auto sameBits = [](V2 p, const AcGePoint2d& q) {
        const double a[2] = {p.x, p.y}, b[2] = {q.x, q.y};
        return std::memcmp(a, b, sizeof a) == 0;
    };
    for (unsigned int i = 0; i < segs; ++i) {
        double bulge = 0.0;
        pl->getBulgeAt(i, bulge);
        const V2 a = f.to2d(world[i]), b = f.to2d(world[(i + 1) % n]);
        if (hostgeom::sameExactly(a, b))
            continue; // a repeated vertex has no length
        if (own != nullptr) {
            AcGePoint2d va, vb;
            pl->getPointAt(i, va);
            pl->getPointAt((i + 1) % n, vb);
            if (sameBits(a, va) && sameBits(b, vb)) {
                path.add((*own)[i]); // the same construction on the same data
                continue;
            }
        }
        path.add(hostgeom::makeBulgeSegment(a, b, orient * bulge));
    }
    path.closed = pl->isClosed();
    if (path.elements.empty() && n > 0) {
        // A polyline that is one point still meets what passes through it.
        AcGePoint3d p;
        pl->getPointAt(0, p);
        path.add(hostgeom::makeSegment(f.to2d(p), f.to2d(p)));
    }
}

// The spline's Bezier pieces in the frame.
void splinePath(const AcDbSpline::Data& d, const Frame& f, Path& path)
{
    for (const hostgeom::BezierSpan& span : d.pieces().bezier) {
        std::vector<H3> cp;
        cp.reserve(span.cp.size());
        for (const hostgeom::H4& h : span.cp) {
            const V2 q = f.to2d(AcGePoint3d(h.x / h.w, h.y / h.w, h.z / h.w));
            cp.push_back(H3{q.x * h.w, q.y * h.w, h.w});
        }
        path.add(hostgeom::makeBezier(std::move(cp)));
    }
    // The ends of the curve exactly as the spline reports them.
    if (!path.elements.empty()) {
        path.elements.front().a = f.to2d(d.startPoint);
        path.elements.back().b = f.to2d(d.endPoint);
    }
    path.closed = d.closedGeometry;
}

} // namespace

bool pathOf(const AcDbCurve* curve, const Frame& f, Path& path)
{
    // Emptied, not replaced: a caller that reuses its path keeps its memory.
    path.elements.clear();
    path.closed = false;
    path.box = hostgeom::Box2();
    AcRxClass* cls = curve->isA();
    if (cls == AcDbLine::desc()) {
        const auto* l = static_cast<const AcDbLine*>(curve);
        path.add(hostgeom::makeSegment(f.to2d(l->startPoint()), f.to2d(l->endPoint())));
        return true;
    }
    if (cls == AcDbArc::desc() || cls == AcDbCircle::desc()) {
        AcGePoint3d c;
        AcGeVector3d n;
        double r, start, sweep;
        const bool full = cls == AcDbCircle::desc();
        if (full) {
            const auto* a = static_cast<const AcDbCircle*>(curve);
            c = a->center();
            n = a->normal();
            r = a->radius();
            start = 0.0;
            sweep = 2.0 * 3.14159265358979323846;
        } else {
            const auto* a = static_cast<const AcDbArc*>(curve);
            c = a->center();
            n = a->normal();
            r = a->radius();
            double s0 = 0.0, s1 = 0.0;
            a->getStartParam(s0);
            a->getEndParam(s1);
            start = s0;
            sweep = s1 - s0;
        }
        CircleGeom g;
        if (!g.set(c, n, r))
            return false;
        // The start direction in the frame; the sweep turns the other way
        // when the curve's normal opposes the frame's.
        const AcGeVector3d dir = g.x * std::cos(start) + g.y * std::sin(start);
        const double a0 = std::atan2(dir.dotProduct(f.v), dir.dotProduct(f.u));
        const double orient = g.normal.dotProduct(f.n) >= 0.0 ? 1.0 : -1.0;
        Element e = hostgeom::makeArc(f.to2d(c), r, a0, orient * sweep, full);
        // The ends exactly as getPointAtParam gives them.
        e.a = f.to2d(g.pointAt(start));
        e.b = full ? e.a : f.to2d(g.pointAt(start + sweep));
        e.box.add(e.a);
        e.box.add(e.b);
        path.add(std::move(e));
        return true;
    }
    if (curve->isKindOf(AcDbPolyline::desc())) {
        polylinePath(static_cast<const AcDbPolyline*>(curve), f, path);
        return true;
    }
    if (cls == AcDbSpline::desc()) {
        const AcDbSpline::Data& d = static_cast<const AcDbSpline*>(curve)->data();
        if (d.null)
            return false;
        splinePath(d, f, path);
        return true;
    }
    return false;
}

bool sameFrame(const Frame& a, const Frame& b)
{
    const double fa[12] = {a.origin.x, a.origin.y, a.origin.z, a.u.x, a.u.y, a.u.z,
                           a.v.x,      a.v.y,      a.v.z,      a.n.x, a.n.y, a.n.z};
    const double fb[12] = {b.origin.x, b.origin.y, b.origin.z, b.u.x, b.u.y, b.u.z,
                           b.v.x,      b.v.y,      b.v.z,      b.n.x, b.n.y, b.n.z};
    // Bit for bit: -0 and +0 may round differently downstream.
    return std::memcmp(fa, fb, sizeof fa) == 0;
}

KeptPath& keptPathOf(std::atomic<KeptPath*>& holder)
{
    KeptPath* kept = holder.load(std::memory_order_acquire);
    if (kept != nullptr)
        return *kept;
    auto made = std::make_unique<KeptPath>();
    if (holder.compare_exchange_strong(kept, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *kept; // another thread's, made meanwhile
}

void forgetPath(std::atomic<KeptPath*>& holder)
{
    if (KeptPath* kept = holder.load(std::memory_order_acquire))
        kept->clear();
}

bool PathInFrame::set(const AcDbCurve* curve, const Frame& frame)
{
    kept_.reset();
    if (curve->isKindOf(AcDbPolyline::desc())) {
        const auto* pl = static_cast<const AcDbPolyline*>(curve);
        kept_ = pl->derived().path.get(frame, [&](Path& p) { polylinePath(pl, frame, p); });
        return true;
    }
    if (curve->isA() == AcDbSpline::desc()) {
        const AcDbSpline::Data& d = static_cast<const AcDbSpline*>(curve)->data();
        if (d.null)
            return false;
        kept_ = d.path.get(frame, [&](Path& p) { splinePath(d, frame, p); });
        return true;
    }
    if (curve->isA() == AcDbArc::desc() || curve->isA() == AcDbCircle::desc()) {
        KeptPath& kept = curve->isA() == AcDbArc::desc() ? static_cast<const AcDbArc*>(curve)->keptPath()
                                                          : static_cast<const AcDbCircle*>(curve)->keptPath();
        kept_ = kept.get(frame, [&](Path& p) { pathOf(curve, frame, p); });
        // Data that make no circle leave the path empty (for every thread
        // that asks, not only the one that made it).
        if (kept_->path.elements.empty()) {
            kept_.reset();
            return false;
        }
        return true;
    }
    return pathOf(curve, frame, own_);
}


double distanceToPath(const Path& path, V2 p)
{
    double best = INFINITY;
    for (const Element& e : path.elements)
        best = std::min(best, hostgeom::project(e, p).distance);
    return best;
}

int classRank(const AcDbEntity* e)
{
    AcRxClass* cls = e->isA();
    if (cls == AcDbLine::desc())
        return 0;
    if (cls == AcDbArc::desc())
        return 1;
    if (cls == AcDbCircle::desc())
        return 2;
    if (e->isKindOf(AcDbPolyline::desc()))
        return 3;
    if (cls == AcDbSpline::desc())
        return 4;
    return -1;
}

} // namespace hostcurve

// Intersections of any two of the five curve classes. The operands are put
// in one canonical order (class rank, then their defining coordinates) so
// that both directions of a pair compute the same thing. Coplanar curves are
// intersected in the 2D coordinates of their plane; where two curves share
// an end point exactly, that exact 3D point is output. Curves in different
// planes meet only on the line where their planes cross (or where a
// straight curve pierces the other's plane).
//
// A spline that lies in no plane meets another curve where it crosses that
// curve's plane (or, for a straight curve, a plane through it); two such
// splines are intersected in space by subdivision.
#include "entities/intersect_with.h"

#include <algorithm>
#include <cmath>

#include "entities/curve_support.h"
#include "entities/spline_data.h"
#include "geometry/near_kept.h"
#include "geometry/nurbs_intersect3d.h"
#include "geometry/nurbs_plane.h"
#include "geometry/scratch.h"

namespace hostcurve {

using hostgeom::Hit;
using hostgeom::Path;

namespace {

// The defining data of a curve (of the given shape), for ordering two
// curves of one class.
void keyOf(const AcDbCurve* c, const CurveShape& s, std::vector<double>& key)
{
    key.clear();
    for (const AcGePoint3d& p : s.planePoints) {
        key.push_back(p.x);
        key.push_back(p.y);
        key.push_back(p.z);
    }
    double t0 = 0.0, t1 = 0.0;
    c->getStartParam(t0);
    c->getEndParam(t1);
    key.push_back(t0);
    key.push_back(t1);
    if (c->isKindOf(AcDbPolyline::desc())) {
        const auto* pl = static_cast<const AcDbPolyline*>(c);
        for (unsigned int i = 0; i < pl->numVerts(); ++i) {
            double b = 0.0;
            pl->getBulgeAt(i, b);
            key.push_back(b);
        }
        key.push_back(pl->isClosed() ? 1.0 : 0.0);
    } else if (c->isA() == AcDbSpline::desc()) {
        const hostgeom::Nurbs& n = static_cast<const AcDbSpline*>(c)->data().curve;
        key.push_back(n.degree);
        key.insert(key.end(), n.knots.begin(), n.knots.end());
        for (const hostgeom::H4& h : n.cp)
            key.push_back(h.w);
    }
}

// True when b should be the first operand instead of a.
bool swapOperands(const AcDbCurve* a, const CurveShape& sa, const AcDbCurve* b, const CurveShape& sb)
{
    const int ra = classRank(a), rb = classRank(b);
    if (ra != rb)
        return rb < ra;
    HOST_SCRATCH std::vector<double> ka, kb;
    keyOf(a, sa, ka);
    keyOf(b, sb, kb);
    return std::lexicographical_compare(kb.begin(), kb.end(), ka.begin(), ka.end());
}

// Replaces a point within tol of an end of either curve by that exact end.
struct EndSnapper {
    AcGePoint3d ends[4];
    int count = 0;
    void addCurve(const AcDbCurve* c)
    {
        if (c->isA() == AcDbCircle::desc())
            return; // no ends
        AcGePoint3d p;
        if (c->getStartPoint(p) == Acad::eOk)
            ends[count++] = p;
        if (c->getEndPoint(p) == Acad::eOk)
            ends[count++] = p;
    }
    AcGePoint3d snap(const AcGePoint3d& p, double tol) const
    {
        for (int i = 0; i < count; ++i)
            if (p.distanceTo(ends[i]) <= tol)
                return ends[i];
        return p;
    }
};

// Appends p unless it lies within tol of a point appended from first on.
void appendUnique(AcGePoint3dArray& points, int first, const AcGePoint3d& p, double tol, hostgeom::NearKept& kept)
{
    const bool repeat = kept.any(
        static_cast<size_t>(points.length() - first), p.x, p.y, tol,
        [&](size_t k) { return std::make_pair(points[first + int(k)].x, points[first + int(k)].y); },
        [&](size_t k) { return points[first + int(k)].distanceTo(p) <= tol; });
    if (!repeat)
        points.append(p);
}

// Two lines in space: the plane through the first that holds the second,
// if there is one.
Acad::ErrorStatus skewLines(const AcDbLine* a, const AcDbLine* b, const AcGePoint3d& as, const AcGePoint3d& ae,
                            const AcGePoint3d& bs, const AcGePoint3d& be, double tol, AcGePoint3dArray& points)
{
    const int firstPoint = points.length();
    const AcGeVector3d da = ae - as;
    AcGeVector3d n = da.crossProduct(bs - as);
    const AcGeVector3d n2 = da.crossProduct(be - as);
    if (n2.lengthSqrd() > n.lengthSqrd())
        n = n2;
    if (!(n.length() > 0.0))
        n = da.length() > 0.0 ? da.perpVector() : AcGeVector3d::kZAxis;
    n.normalize();
    const Frame f = Frame::of(as, n);
    if (std::fabs(f.height(bs) - f.height(as)) > tol || std::fabs(f.height(be) - f.height(as)) > tol)
        return Acad::eOk; // skew lines
    hostgeom::SegmentHits h;
    hostgeom::intersectSegments(f.to2d(as), f.to2d(ae), f.to2d(bs), f.to2d(be), tol, h);
    EndSnapper snap;
    snap.addCurve(a);
    snap.addCurve(b);
    hostgeom::NearKept kept;
    for (int i = 0; i < h.count; ++i)
        appendUnique(points, firstPoint, snap.snap(f.to3d(h.p[i]) + f.n * f.height(as), tol), tol, kept);
    return Acad::eOk;
}

inline double maxAbs(const AcGePoint3d& p, double m)
{
    return std::max({m, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

} // namespace

Acad::ErrorStatus intersectLines(const AcDbLine* first, const AcGePoint3d& fs, const AcGePoint3d& fe,
                                 const AcDbLine* second, const AcGePoint3d& ss, const AcGePoint3d& se,
                                 AcGePoint3dArray& points)
{
    // The canonical order: the line with the smaller coordinates first.
    const bool swap = ss.x < fs.x ||
                      (ss.x == fs.x && (ss.y < fs.y || (ss.y == fs.y && (ss.z < fs.z || (ss.z == fs.z &&
                      (se.x < fe.x || (se.x == fe.x && (se.y < fe.y || (se.y == fe.y && se.z < fe.z)))))))));
    const AcGePoint3d& as = swap ? ss : fs;
    const AcGePoint3d& ae = swap ? se : fe;
    const AcGePoint3d& bs = swap ? fs : ss;
    const AcGePoint3d& be = swap ? fe : se;
    const double mag = maxAbs(as, maxAbs(ae, maxAbs(bs, maxAbs(be, 0.0))));
    // mag is NaN or infinite when any coordinate is (max with NaN may drop
    // it, so the sum checks them all).
    if (!std::isfinite(mag) ||
        !std::isfinite(as.x + as.y + as.z + ae.x + ae.y + ae.z + bs.x + bs.y + bs.z + be.x + be.y + be.z))
        return Acad::eInvalidInput;
    const double tol = pointTolerance(mag);
    if (as.z == ae.z && as.z == bs.z && as.z == be.z) { // exact: one height, so 2D is exact
        hostgeom::SegmentHits h;
        hostgeom::intersectSegments({as.x, as.y}, {ae.x, ae.y}, {bs.x, bs.y}, {be.x, be.y}, tol, h);
        for (int i = 0; i < h.count; ++i)
            points.append(AcGePoint3d(h.p[i].x, h.p[i].y, as.z));
        return Acad::eOk;
    }
    return skewLines(swap ? second : first, swap ? first : second, as, ae, bs, be, tol, points);
}

namespace {

bool inPlane(const CurveShape& s, const Frame& f, double h0, double tol)
{
    for (const AcGePoint3d& p : s.planePoints)
        if (std::fabs(f.height(p) - h0) > tol)
            return false;
    return true;
}

// The frame in which both curves would lie, from the first planar shape or,
// for two straight shapes, from the plane through the first holding the second.
Frame frameFor(const CurveShape& a, const CurveShape& b)
{
    if (a.kind == CurveShape::kPlanar)
        return Frame::of(a.pointOnPlane, a.normal);
    if (b.kind == CurveShape::kPlanar)
        return Frame::of(b.pointOnPlane, b.normal);
    const AcGeVector3d d = a.lineEnd - a.lineStart;
    AcGeVector3d best;
    for (const AcGePoint3d& p : b.planePoints) {
        const AcGeVector3d n = d.crossProduct(p - a.lineStart);
        if (n.lengthSqrd() > best.lengthSqrd())
            best = n;
    }
    if (!(best.length() > 0.0))
        best = d.length() > 0.0 ? d.perpVector() : AcGeVector3d::kZAxis;
    return Frame::of(a.lineStart, best.normal());
}

// Points where the curves meet off a common plane: a straight curve piercing
// the other's plane, or the line where two planes cross.
void acrossPlanes(const AcDbCurve* a, const CurveShape& sa, const AcDbCurve* b, const CurveShape& sb, double tol,
                  std::vector<AcGePoint3d>& out)
{
    auto onCurve = [&](const AcDbCurve* c, const CurveShape& s, const AcGePoint3d& p) {
        const Frame f = s.kind == CurveShape::kPlanar ? Frame::of(s.pointOnPlane, s.normal)
                                                      : frameFor(s, s);
        if (std::fabs(f.height(p) - f.height(s.planePoints.front())) > tol)
            return false;
        Path path;
        if (!pathOf(c, f, path))
            return false;
        return distanceToPath(path, f.to2d(p)) <= tol;
    };
    if (sa.kind == CurveShape::kStraight || sb.kind == CurveShape::kStraight) {
        const bool aStraight = sa.kind == CurveShape::kStraight;
        const CurveShape& line = aStraight ? sa : sb;
        const CurveShape& other = aStraight ? sb : sa;
        const AcDbCurve* otherCurve = aStraight ? b : a;
        const AcDbCurve* lineCurve = aStraight ? a : b;
        AcGeVector3d n = other.normal;
        if (other.kind == CurveShape::kStraight) {
            // Two straight curves off one plane are skew: they do not meet.
            return;
        }
        const AcGeVector3d d = line.lineEnd - line.lineStart;
        const double along = d.dotProduct(n);
        if (!(std::fabs(along) > 0.0))
            return;
        const double s = (other.pointOnPlane - line.lineStart).dotProduct(n) / along;
        const AcGePoint3d x = line.lineStart + d * s;
        if (onCurve(otherCurve, other, x) && onCurve(lineCurve, line, x))
            out.push_back(x);
        return;
    }
    // Two planes: their common line, in a's frame, cut against a's path.
    const AcGeVector3d dir = sa.normal.crossProduct(sb.normal);
    if (!(dir.length() > AcGeContext::gTol.equalVector()))
        return; // parallel planes
    const Frame fa = Frame::of(sa.pointOnPlane, sa.normal);
    Path pa;
    if (!pathOf(a, fa, pa))
        return;
    // A point of the common line: in a's plane, at b's plane.
    const AcGeVector3d inA = sa.normal.crossProduct(dir); // in a's plane, across the line
    const double denom = inA.dotProduct(sb.normal);
    const AcGePoint3d base = sa.pointOnPlane + inA * ((sb.pointOnPlane - sa.pointOnPlane).dotProduct(sb.normal) / denom);
    const hostgeom::V2 p0 = fa.to2d(base);
    hostgeom::V2 d2 = fa.to2d(base + dir.normal()) - p0;
    const double reach = pa.box.diagonal() + hostgeom::dist(p0, {0.5 * (pa.box.x0 + pa.box.x1), 0.5 * (pa.box.y0 + pa.box.y1)}) + 1.0;
    Path cutLine;
    cutLine.add(hostgeom::makeSegment(p0 - d2 * reach, p0 + d2 * reach));
    std::vector<Hit> hits;
    hostgeom::intersectPaths(pa, cutLine, tol, hits);
    for (const Hit& h : hits) {
        const AcGePoint3d x = fa.to3d(h.p) + fa.n * fa.height(sa.pointOnPlane);
        if (onCurve(b, sb, x))
            out.push_back(x);
    }
}

// A spline in no plane against a planar or straight curve: the spline's
// crossings of the other's plane (for a straight curve, a plane through it),
// kept where they lie on the other curve.
void twistedSpline(const AcDbCurve* spline, const AcDbCurve* other, const CurveShape& so, double tol,
                   std::vector<AcGePoint3d>& out)
{
    const AcDbSpline::Data& d = static_cast<const AcDbSpline*>(spline)->data();
    const Frame f = so.kind == CurveShape::kPlanar ? Frame::of(so.pointOnPlane, so.normal) : frameFor(so, so);
    const double h0 = f.height(so.kind == CurveShape::kPlanar ? so.pointOnPlane : so.lineStart);
    Path path;
    if (!pathOf(other, f, path))
        return;
    for (double u : hostgeom::planeCrossings(d.curve, f.origin + f.n * h0, f.n, tol)) {
        const AcGePoint3d p = hostgeom::evalPoint(d.curve, u);
        if (std::fabs(f.height(p) - h0) <= tol && distanceToPath(path, f.to2d(p)) <= tol)
            out.push_back(p);
    }
}

} // namespace

Acad::ErrorStatus intersectWith(const AcDbCurve* self, const AcDbEntity* other, AcDb::Intersect type,
                                AcGePoint3dArray& points)
{
    if (other == nullptr)
        return Acad::eNullObjectPointer;
    if (type != AcDb::kOnBothOperands)
        return Acad::eNotImplementedYet;
    AcRxClass* lineClass = AcDbLine::desc();
    if (self->isA() == lineClass && other->isA() == lineClass) {
        const auto* a = static_cast<const AcDbLine*>(self);
        const auto* b = static_cast<const AcDbLine*>(other);
        return intersectLines(a, a->startPoint(), a->endPoint(), b, b->startPoint(), b->endPoint(), points);
    }
    if (classRank(self) < 0 || classRank(other) < 0)
        return Acad::eNotImplementedYet;
    const auto* otherCurve = static_cast<const AcDbCurve*>(other);
    const AcDbCurve* a = self;
    const AcDbCurve* b = otherCurve;
    // Reused from call to call on each thread: most pairs need no memory of
    // their own then.
    HOST_SCRATCH CurveShape sa, sb;
    const bool shaped = shapeOf(a, sa) && shapeOf(b, sb);
    if (!shaped)
        return Acad::eInvalidInput;
    if (a != b && swapOperands(a, sa, b, sb)) {
        std::swap(a, b);
        std::swap(sa, sb);
    }
    const double tol = pointTolerance(std::max(sa.magnitude, sb.magnitude));
    EndSnapper snap;
    snap.addCurve(a);
    snap.addCurve(b);
    const int first = points.length();
    HOST_SCRATCH hostgeom::NearKept kept;
    kept.start(0);
    if (sa.kind == CurveShape::kNonPlanar || sb.kind == CurveShape::kNonPlanar) {
        std::vector<AcGePoint3d> found;
        if (sa.kind == CurveShape::kNonPlanar && sb.kind == CurveShape::kNonPlanar) {
            found = hostgeom::intersectNurbs3d(static_cast<const AcDbSpline*>(a)->data().curve,
                                               static_cast<const AcDbSpline*>(b)->data().curve, tol);
            for (const AcGePoint3d& p : found)
                appendUnique(points, first, snap.snap(p, tol), tol, kept);
            return Acad::eOk;
        }
        twistedSpline(sa.kind == CurveShape::kNonPlanar ? a : b, sa.kind == CurveShape::kNonPlanar ? b : a,
                      sa.kind == CurveShape::kNonPlanar ? sb : sa, tol, found);
        for (const AcGePoint3d& p : found)
            appendUnique(points, first, snap.snap(p, tol), tol, kept);
        return Acad::eOk;
    }

    const Frame f = frameFor(sa, sb);
    const double h0 = f.height(sa.kind == CurveShape::kPlanar ? sa.pointOnPlane : sb.kind == CurveShape::kPlanar
                                                                                   ? sb.pointOnPlane
                                                                                   : sa.lineStart);
    if (inPlane(sa, f, h0, tol) && inPlane(sb, f, h0, tol)) {
        HOST_SCRATCH PathInFrame pa, pb;
        HOST_SCRATCH std::vector<Hit> hits;
        const bool made = pa.set(a, f) && pb.set(b, f);
        if (made) {
            hostgeom::intersectPaths(pa.path(), pb.path(), tol, hits);
            kept.start(hits.size());
            auto at = [&](size_t i) { return f.to3d(hits[i].p) + f.n * h0; };
            for (size_t i = 0; i < hits.size(); ++i) {
                // Told ahead of the points to come, before they are snapped
                // (rarely by more than the tolerance).
                kept.prefetchAhead(i, hits.size(), tol, [&](size_t j) {
                    const AcGePoint3d p = at(j);
                    return std::make_pair(p.x, p.y);
                });
                appendUnique(points, first, snap.snap(at(i), tol), tol, kept);
            }
        }
        pa.release();
        pb.release();
        return made ? Acad::eOk : Acad::eInvalidInput;
    }
    std::vector<AcGePoint3d> across;
    acrossPlanes(a, sa, b, sb, tol, across);
    for (const AcGePoint3d& p : across)
        appendUnique(points, first, snap.snap(p, tol), tol, kept);
    return Acad::eOk;
}

} // namespace hostcurve

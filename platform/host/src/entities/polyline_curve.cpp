// AcDbPolyline's curve operations. Segment i runs from vertex i to the next
// (the last vertex's segment closes a closed polyline); its parameter runs
// from i to i + 1, evenly along the segment (for an arc segment, evenly in
// angle). Vertex i is at parameter i exactly.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/intersect_with.h"
#include "entities/polyline_geometry.h"

using namespace hostpolyline;

namespace {
// From this many segments on, a search for a point goes through a box tree.
constexpr unsigned int kSearchedFrom = 64;
} // namespace

void AcDbPolyline::geometryChanged() { derived_->clear(); }

Adesk::Boolean AcDbPolyline::isClosed() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return closed_;
}

Acad::ErrorStatus AcDbPolyline::getStartParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    param = segmentCount(vertices_, closed_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Derived& kept = madeSegments(*derived_, vertices_, closed_, normal_, elevation_);
    const Segments segs = segmentsOf(kept, vertices_, closed_);
    if (!kept.finite || !clampParam(param, segs.count()))
        return Acad::eInvalidInput;
    point = kept.ocs.toWorld(segs.pointAt(param));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Derived& kept = madeSegments(*derived_, vertices_, closed_, normal_, elevation_);
    if (!hostcurve::finite(point) || !kept.finite)
        return Acad::eInvalidInput;
    const Ocs& ocs = kept.ocs;
    const double tol =
        HostTol::kOnCurveSlack * hostcurve::pointTolerance(std::max(hostcurve::magnitude(point), kept.magnitude));
    const Segments segs = segmentsOf(kept, vertices_, closed_);
    const unsigned int count = segs.count();
    double height = 0.0;
    const V2 q = ocs.toOcs(point, height);
    auto atVertex = [&](unsigned int i) {
        return ocs.toWorld(v2(vertices_[i].point)).distanceTo(point) <= tol; // as getPointAt gives it
    };
    if (count >= kSearchedFrom) {
        // A long polyline is searched through its box tree: only the
        // segments near the point, and their vertices, are looked at (a
        // break asks for the parameter of every piece's end, so a scan of
        // every segment would cost the square of the segments). The answer
        // is the scan's: every vertex and segment within the tolerance is
        // among those near, the vertices are tried in the same order, and a
        // segment away from the point never is the nearest.
        std::vector<unsigned int> near;
        pointSearchOf(*derived_).index.query(hostgeom::Box2::of(q), 2.0 * tol,
                                             [&](size_t i) { near.push_back(unsigned(i)); });
        std::sort(near.begin(), near.end());
        // Vertices first, so that a point at a vertex gets its whole parameter.
        const unsigned int n = unsigned(vertices_.size());
        unsigned int vertex = n;
        for (unsigned int i : near)
            for (unsigned int k : {i, (i + 1) % n})
                if (k < vertex && atVertex(k))
                    vertex = k;
        if (vertex < n) {
            param = vertex;
            return Acad::eOk;
        }
        double best = INFINITY, bestParam = 0.0;
        for (unsigned int i : near) {
            // A segment whose box lies farther than the nearest so far (by
            // more than any rounding of a projection) cannot be nearer.
            const hostgeom::Box2& box = kept.boxes[i];
            const double off = std::max({box.x0 - q.x, q.x - box.x1, box.y0 - q.y, q.y - box.y1});
            if (off > best + tol)
                continue;
            const hostgeom::Projection pr = hostgeom::project(segs.at(i), q);
            const double d = std::hypot(pr.distance, height);
            if (d < best) {
                best = d;
                bestParam = i + pr.t;
            }
        }
        if (!(best <= tol))
            return Acad::ePointNotOnEntity;
        param = bestParam;
        return Acad::eOk;
    }
    // How far the point lies outside each segment's box along either axis
    // (negative inside).
    double offs[kSearchedFrom];
    for (unsigned int i = 0; i < count; ++i) {
        const hostgeom::Box2& box = kept.boxes[i];
        offs[i] = std::max(std::max(box.x0 - q.x, q.x - box.x1), std::max(box.y0 - q.y, q.y - box.y1));
    }
    // Vertices first, so that a point at a vertex gets its whole parameter.
    // A vertex farther than 2 tol along an axis of the plane is farther than
    // tol in space by far more than any rounding of the two points, so the
    // distance need not be taken.
    for (unsigned int i = 0; i < vertices_.size(); ++i) {
        const AcGePoint2d& vp = vertices_[i].point;
        if (std::max(std::fabs(vp.x - q.x), std::fabs(vp.y - q.y)) > 2.0 * tol)
            continue;
        if (atVertex(i)) {
            param = i;
            return Acad::eOk;
        }
    }
    // The nearest segment, the first of equals. A segment whose box lies
    // farther than the nearest so far (by more than any rounding of a
    // projection) cannot be nearer, so the segment whose box is nearest is
    // projected first: where the point lies on the polyline that leaves few
    // others to project.
    auto distanceTo = [&](unsigned int i, double& t) {
        const hostgeom::Projection pr = hostgeom::project(segs.at(i), q);
        t = pr.t;
        return std::hypot(pr.distance, height);
    };
    unsigned int seed = 0;
    double seedOff = INFINITY;
    for (unsigned int i = 0; i < count; ++i) {
        if (offs[i] < seedOff) {
            seedOff = offs[i];
            seed = i;
        }
    }
    double best = INFINITY, bestParam = 0.0;
    unsigned int bestIndex = count;
    if (count > 0) {
        double t = 0.0;
        const double d = distanceTo(seed, t);
        if (d < best) {
            best = d;
            bestParam = seed + t;
            bestIndex = seed;
        }
    }
    for (unsigned int i = 0; i < count; ++i) {
        if (i == seed || offs[i] > best + tol)
            continue;
        double t = 0.0;
        const double d = distanceTo(i, t);
        if (d < best || (d == best && i < bestIndex)) {
            best = d;
            bestParam = i + t;
            bestIndex = i;
        }
    }
    if (!(best <= tol))
        return Acad::ePointNotOnEntity;
    param = bestParam;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Derived& kept = madeSegments(*derived_, vertices_, closed_, normal_, elevation_);
    const Segments segs = segmentsOf(kept, vertices_, closed_);
    if (!kept.finite || !clampParam(param, segs.count()))
        return Acad::eInvalidInput;
    const std::vector<double>& cum = kept.lengths;
    const unsigned int i = std::min(static_cast<unsigned int>(param), segs.count() == 0 ? 0u : segs.count() - 1);
    dist = segs.count() == 0 ? 0.0 : cum[i] + (cum[i + 1] - cum[i]) * (param - i);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtDist(double dist, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Derived& kept = madeSegments(*derived_, vertices_, closed_, normal_, elevation_);
    const Segments segs = segmentsOf(kept, vertices_, closed_);
    if (!kept.finite || !std::isfinite(dist))
        return Acad::eInvalidInput;
    const std::vector<double>& cum = kept.lengths;
    if (!clampParam(dist, cum.back()))
        return Acad::eInvalidInput;
    if (segs.count() == 0) {
        param = 0.0;
        return Acad::eOk;
    }
    // The first segment whose end is at or beyond the distance.
    const size_t k = std::lower_bound(cum.begin() + 1, cum.end(), dist) - cum.begin();
    const unsigned int i = static_cast<unsigned int>(std::min<size_t>(k, segs.count()) - 1);
    const double len = cum[i + 1] - cum[i];
    param = len > 0.0 ? i + std::clamp((dist - cum[i]) / len, 0.0, 1.0) : i;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::splitRefused())
        return Acad::eInvalidInput;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Derived& kept = madeSegments(*derived_, vertices_, closed_, normal_, elevation_);
    if (!kept.finite)
        return Acad::eInvalidInput;
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const Segments segs = segmentsOf(kept, vertices_, closed_);
    const double end = segs.count();
    const unsigned int n = static_cast<unsigned int>(vertices_.size());
    const double tol = hostcurve::pointTolerance(kept.magnitude);
    const Ocs& ocs = kept.ocs;
    auto at = [&](double t) { return ocs.toWorld(segs.pointAt(t)); };
    const std::vector<double> cuts = hostcurve::cutParams(params, 0.0, end, closed_, tol, at);
    // Each piece from a to b (b may run past the end of a closed polyline
    // and wrap), with the 2D points at a and b: made once for each bound,
    // as an arc's point costs a sine and a cosine.
    struct Range {
        double from, to;
        V2 fromPoint, toPoint;
    };
    auto wrap = [&](double t) { return t >= end && closed_ ? t - end : t; };
    std::vector<Range> ranges;
    std::vector<double> bounds;
    std::vector<V2> boundPoints;
    bounds.reserve(cuts.size() + 2);
    boundPoints.reserve(cuts.size() + 2);
    if (closed_) {
        if (cuts.empty())
            return Acad::eInvalidInput;
        for (double c : cuts)
            boundPoints.push_back(segs.pointAt(wrap(c)));
        for (size_t i = 0; i < cuts.size(); ++i) {
            const bool last = i + 1 == cuts.size();
            const double to = last ? cuts[0] + end : cuts[i + 1];
            ranges.push_back(Range{cuts[i], to, boundPoints[i],
                                   last ? segs.pointAt(wrap(to)) : boundPoints[i + 1]});
        }
    } else {
        const AcGeTol ptol = hostcurve::tolOf(tol);
        const AcGePoint3d startPoint = at(0.0), endPoint = at(end);
        bounds.push_back(0.0);
        boundPoints.push_back(segs.pointAt(0.0));
        for (double c : cuts) {
            const V2 p = segs.pointAt(c);
            const AcGePoint3d world = ocs.toWorld(p);
            if (!world.isEqualTo(startPoint, ptol) && !world.isEqualTo(endPoint, ptol)) {
                bounds.push_back(c);
                boundPoints.push_back(p);
            }
        }
        bounds.push_back(end);
        boundPoints.push_back(segs.pointAt(end));
        for (size_t i = 0; i + 1 < bounds.size(); ++i)
            ranges.push_back(Range{bounds[i], bounds[i + 1], boundPoints[i], boundPoints[i + 1]});
    }
    // A piece's vertices are the point at a, the whole parameters between,
    // and the point at b; each sub-segment keeps its segment's turning (the
    // bulge of a part of an arc is tan of a quarter of its part of the
    // angle) and its widths interpolated along the segment.
    std::vector<double> stops;
    for (const Range& range : ranges) {
        auto* piece = new AcDbPolyline();
        piece->normal_ = normal_;
        piece->elevation_ = elevation_;
        piece->thickness_ = thickness_;
        piece->constantWidth_ = constantWidth_;
        stops.assign(1, range.from);
        for (double w = std::floor(range.from) + 1.0; w < range.to; w += 1.0)
            stops.push_back(w);
        stops.push_back(range.to);
        piece->vertices_.reserve(stops.size());
        for (size_t k = 0; k < stops.size(); ++k) {
            const bool first = k == 0, last = k + 1 == stops.size();
            Vertex v;
            if (last && range.to == end) {
                v.point = vertices_[closed_ ? 0 : n - 1].point;
            } else {
                const V2 p = first ? range.fromPoint : last ? range.toPoint : segs.pointAt(wrap(stops[k]));
                v.point = AcGePoint2d(p.x, p.y);
            }
            if (!last) {
                // The segment that this sub-segment lies on.
                const double mid = wrap(0.5 * (stops[k] + stops[k + 1]));
                const unsigned int i = std::min(static_cast<unsigned int>(std::floor(mid)), segs.count() - 1);
                const double f0 = stops[k] - std::floor(0.5 * (stops[k] + stops[k + 1]));
                const double f1 = stops[k + 1] - std::floor(0.5 * (stops[k] + stops[k + 1]));
                const Vertex& sv = vertices_[i];
                v.bulge = (f0 == 0.0 && f1 == 1.0) ? sv.bulge : std::tan(4.0 * std::atan(sv.bulge) * (f1 - f0) / 4.0);
                v.startWidth = sv.startWidth + (sv.endWidth - sv.startWidth) * f0;
                v.endWidth = sv.startWidth + (sv.endWidth - sv.startWidth) * f1;
                v.identifier = sv.identifier;
            } else if (!closed_ && range.to == end) {
                v.startWidth = vertices_[n - 1].startWidth;
                v.endWidth = vertices_[n - 1].endWidth;
            }
            piece->vertices_.push_back(v);
        }
        piece->copyEntityPropertiesFrom(*this);
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::planeRefused())
        return Acad::eNotApplicable;
    assertReadEnabled();
    if (!finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
    const Ocs ocs = ocsOf(normal_, elevation_);
    plane.set(AcGePoint3d::kOrigin + ocs.n * elevation_, ocs.n);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

namespace {

// transformBy for the identity on a polyline in the world XY plane, without
// the arithmetic that gives back what was there; false, with nothing
// changed, for any other matrix or plane.
bool identityInWorldXY(const AcGeMatrix3d& xform, std::vector<AcDbPolyline::Vertex>& vertices,
                       const AcGeVector3d& normal, double& elevation, AcDbPolyline::Derived& derived)
{
    // Bit for bit: the identity, and the normal (0, 0, 1) with zeros of
    // positive sign.
    const AcGeVector3d& z = AcGeVector3d::kZAxis;
    const double n[3] = {normal.x, normal.y, normal.z}, worldZ[3] = {z.x, z.y, z.z};
    if (std::memcmp(xform.entry, AcGeMatrix3d::kIdentity.entry, sizeof xform.entry) != 0 ||
        std::memcmp(n, worldZ, sizeof n) != 0)
        return false;
    // Through the general steps, the world axes carry each coordinate
    // exactly, but every sum starts from the origin's +0, so that a zero of
    // either sign comes out +0: adding +0 does the same.
    bool moved = false;
    for (AcDbPolyline::Vertex& v : vertices) {
        const double before[2] = {v.point.x, v.point.y};
        v.point = AcGePoint2d(v.point.x + 0.0, v.point.y + 0.0);
        const double after[2] = {v.point.x, v.point.y};
        moved = moved || std::memcmp(before, after, sizeof before) != 0;
    }
    const double elevationBefore = elevation;
    elevation += 0.0;
    if (moved)
        derived.clear();
    else if (std::memcmp(&elevationBefore, &elevation, sizeof elevation) != 0)
        derived.planeChanged();
    return true;
}

} // namespace

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (!finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
    if (identityInWorldXY(xform, vertices_, normal_, elevation_, *derived_))
        return Acad::eOk;
    if (!xform.isUniScaledOrtho())
        return Acad::eNotApplicable;
    const Ocs from = ocsOf(normal_, elevation_);
    AcGeVector3d unit;
    if (!hostcurve::transformNormal(from.n, xform, unit))
        return Acad::eInvalidInput;
    Ocs to = ocsOf(unit, 0.0);
    AcGePoint3d origin = from.toWorld({0.0, 0.0});
    origin.transformBy(xform);
    to.elevation = origin.asVector().dotProduct(to.n);
    const double scale = xform.scale();
    // A mirror turns every arc the other way about the normal.
    const double bulgeSign = xform.det() < 0.0 ? -1.0 : 1.0;
    // What the polyline keeps stays when the transformation leaves the
    // vertices and bulges as they were to the bit (an alignment that is the
    // identity), and its path and its coordinate system when the plane
    // stays too.
    bool moved = false;
    for (Vertex& v : vertices_) {
        AcGePoint3d p = from.toWorld(v2(v.point));
        p.transformBy(xform);
        double h = 0.0;
        const V2 q = to.toOcs(p, h);
        const double before[3] = {v.point.x, v.point.y, v.bulge};
        v.point = AcGePoint2d(q.x, q.y);
        v.bulge *= bulgeSign;
        const double after[3] = {v.point.x, v.point.y, v.bulge};
        moved = moved || std::memcmp(before, after, sizeof before) != 0;
        v.startWidth *= scale;
        v.endWidth *= scale;
    }
    const double planeBefore[4] = {normal_.x, normal_.y, normal_.z, elevation_};
    normal_ = to.n;
    elevation_ = to.elevation;
    const double planeAfter[4] = {normal_.x, normal_.y, normal_.z, elevation_};
    if (moved)
        geometryChanged();
    else if (std::memcmp(planeBefore, planeAfter, sizeof planeBefore) != 0)
        derived_->planeChanged();
    constantWidth_ *= scale;
    thickness_ *= scale;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::intersectWith(const AcDbEntity* other, AcDb::Intersect intType,
                                              AcGePoint3dArray& points, Adesk::GsMarker, Adesk::GsMarker) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return hostcurve::intersectWith(this, other, intType, points);
}

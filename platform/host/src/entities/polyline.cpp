// AcDbPolyline: 2D vertices with bulges and widths in the plane of its
// normal at its elevation. Segment i runs from vertex i to the next (the
// last vertex's segment closes a closed polyline); its parameter runs from
// i to i + 1, evenly along the segment (for an arc segment, evenly in angle).
// Vertex i is at parameter i exactly.
#include <algorithm>
#include <cmath>

#include "entities/curve_support.h"
#include "entities/intersect_with.h"
#include "geometry/path.h"
#include "host/tolerances.h"

using hostgeom::Element;
using hostgeom::V2;

HOST_RX_DEFINE_MEMBERS(AcDbPolyline, AcDbCurve)

AcDbPolyline::AcDbPolyline(unsigned int numVerts) { vertices_.reserve(numVerts); }
AcDbPolyline::~AcDbPolyline() = default;

unsigned int AcDbPolyline::numVerts() const
{
    assertReadEnabled();
    return static_cast<unsigned int>(vertices_.size());
}

namespace {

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

Ocs ocsOf(const AcGeVector3d& normal, double elevation)
{
    Ocs o;
    hostcurve::unitNormal(normal, o.n);
    hostcurve::ocsAxes(o.n, o.x, o.y);
    o.elevation = elevation;
    return o;
}

V2 v2(const AcGePoint2d& p) { return {p.x, p.y}; }

} // namespace

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint2d& point) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    point = vertices_[index].point;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAt(unsigned int index, AcGePoint3d& point) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    point = ocsOf(normal_, elevation_).toWorld(v2(vertices_[index].point));
    return Acad::eOk;
}

#if CORVANE_HOST_RELEASE >= 18
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth, Adesk::Int32 vertexIdentifier)
#else
Acad::ErrorStatus AcDbPolyline::addVertexAt(unsigned int index, const AcGePoint2d& point, double bulge,
                                            double startWidth, double endWidth)
#endif
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index > vertices_.size())
        return Acad::eInvalidIndex;
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(bulge) || !std::isfinite(startWidth) ||
        !std::isfinite(endWidth))
        return Acad::eInvalidInput;
    Vertex v;
    v.point = point;
    v.bulge = bulge;
    // A negative width means "the polyline's constant width".
    v.startWidth = startWidth < 0.0 ? constantWidth_ : startWidth;
    v.endWidth = endWidth < 0.0 ? constantWidth_ : endWidth;
#if CORVANE_HOST_RELEASE >= 18
    v.identifier = vertexIdentifier;
#endif
    vertices_.insert(vertices_.begin() + index, v);
    lengthsChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::removeVertexAt(unsigned int index)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    vertices_.erase(vertices_.begin() + index);
    lengthsChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getBulgeAt(unsigned int index, double& bulge) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    bulge = vertices_[index].bulge;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setBulgeAt(unsigned int index, double bulge)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    if (!std::isfinite(bulge))
        return Acad::eInvalidInput;
    vertices_[index].bulge = bulge;
    lengthsChanged();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const
{
    assertReadEnabled();
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    startWidth = vertices_[index].startWidth;
    endWidth = vertices_[index].endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setWidthsAt(unsigned int index, double startWidth, double endWidth)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (index >= vertices_.size())
        return Acad::eInvalidIndex;
    if (!std::isfinite(startWidth) || !std::isfinite(endWidth) || startWidth < 0.0 || endWidth < 0.0)
        return Acad::eInvalidInput;
    vertices_[index].startWidth = startWidth;
    vertices_[index].endWidth = endWidth;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getConstantWidth(double& width) const
{
    assertReadEnabled();
    for (const Vertex& v : vertices_)
        if (v.startWidth != constantWidth_ || v.endWidth != constantWidth_)
            return Acad::eNotApplicable; // the widths vary
    width = constantWidth_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::setConstantWidth(double width)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (!std::isfinite(width) || width < 0.0)
        return Acad::eInvalidInput;
    constantWidth_ = width;
    for (Vertex& v : vertices_)
        v.startWidth = v.endWidth = width;
    return Acad::eOk;
}

void AcDbPolyline::setClosed(Adesk::Boolean closed)
{
    if (assertWriteEnabled() == Acad::eOk) {
        closed_ = closed;
        lengthsChanged();
    }
}

double AcDbPolyline::elevation() const
{
    assertReadEnabled();
    return elevation_;
}

void AcDbPolyline::setElevation(double elevation)
{
    if (assertWriteEnabled() == Acad::eOk && std::isfinite(elevation))
        elevation_ = elevation;
}

AcGeVector3d AcDbPolyline::normal() const
{
    assertReadEnabled();
    return normal_;
}

Acad::ErrorStatus AcDbPolyline::setNormal(const AcGeVector3d& normal)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    AcGeVector3d unit;
    if (!hostcurve::unitNormal(normal, unit))
        return Acad::eInvalidInput;
    normal_ = unit;
    return Acad::eOk;
}

double AcDbPolyline::thickness() const
{
    assertReadEnabled();
    return thickness_;
}

Acad::ErrorStatus AcDbPolyline::setThickness(double thickness)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (!std::isfinite(thickness))
        return Acad::eInvalidInput;
    thickness_ = thickness;
    return Acad::eOk;
}

// --- Curve operations -------------------------------------------------------------

namespace {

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

bool finiteData(const std::vector<AcDbPolyline::Vertex>& vs, const AcGeVector3d& n, double elevation)
{
    AcGeVector3d unit;
    if (!hostcurve::unitNormal(n, unit) || !std::isfinite(elevation))
        return false;
    for (const AcDbPolyline::Vertex& v : vs)
        if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y) || !std::isfinite(v.bulge))
            return false;
    return true;
}

bool clampParam(double& t, double end)
{
    const double slack = std::max(end, 1.0) * HostTol::kParamRangeRelative;
    if (!(t >= -slack && t <= end + slack))
        return false;
    t = std::clamp(t, 0.0, end);
    return true;
}

double magnitudeOf(const std::vector<AcDbPolyline::Vertex>& vs, double elevation)
{
    double m = std::fabs(elevation);
    for (const AcDbPolyline::Vertex& v : vs)
        m = std::max({m, std::fabs(v.point.x), std::fabs(v.point.y)});
    return m;
}

} // namespace

void AcDbPolyline::lengthsChanged()
{
    const std::lock_guard<std::mutex> guard(lengthsMutex_);
    lengthsValid_ = false;
}

const std::vector<double>& AcDbPolyline::cumulativeLengths() const
{
    const std::lock_guard<std::mutex> guard(lengthsMutex_);
    if (!lengthsValid_) {
        const Segments segs{vertices_, closed_};
        lengths_.assign(1, 0.0);
        for (unsigned int i = 0; i < segs.count(); ++i)
            lengths_.push_back(lengths_.back() + hostgeom::elementLength(segs.at(i)));
        lengthsValid_ = true;
    }
    // Filled once and left alone until the next change, which needs the
    // polyline open for write (so no reader holds the reference then).
    return lengths_;
}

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
    param = Segments{vertices_, closed_}.count();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Segments segs{vertices_, closed_};
    if (!finiteData(vertices_, normal_, elevation_) || !clampParam(param, segs.count()))
        return Acad::eInvalidInput;
    point = ocsOf(normal_, elevation_).toWorld(segs.pointAt(param));
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    if (!hostcurve::finite(point) || !finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
    const Ocs ocs = ocsOf(normal_, elevation_);
    const double tol =
        HostTol::kOnCurveSlack *
        hostcurve::pointTolerance(std::max(hostcurve::magnitude(point), magnitudeOf(vertices_, elevation_)));
    // Vertices first, so that a point at a vertex gets its whole parameter.
    const Segments segs{vertices_, closed_};
    for (unsigned int i = 0; i < vertices_.size(); ++i) {
        AcGePoint3d p;
        getPointAt(i, p);
        if (p.distanceTo(point) <= tol) {
            param = i;
            return Acad::eOk;
        }
    }
    double height = 0.0;
    const V2 q = ocs.toOcs(point, height);
    double best = INFINITY, bestParam = 0.0;
    for (unsigned int i = 0; i < segs.count(); ++i) {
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

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    const Segments segs{vertices_, closed_};
    if (!finiteData(vertices_, normal_, elevation_) || !clampParam(param, segs.count()))
        return Acad::eInvalidInput;
    const std::vector<double>& cum = cumulativeLengths();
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
    const Segments segs{vertices_, closed_};
    if (!finiteData(vertices_, normal_, elevation_) || !std::isfinite(dist))
        return Acad::eInvalidInput;
    const std::vector<double>& cum = cumulativeLengths();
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
    assertReadEnabled();
    if (vertices_.empty())
        return Acad::eDegenerateGeometry;
    if (!finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const Segments segs{vertices_, closed_};
    const double end = segs.count();
    const unsigned int n = static_cast<unsigned int>(vertices_.size());
    const double tol = hostcurve::pointTolerance(magnitudeOf(vertices_, elevation_));
    const Ocs ocs = ocsOf(normal_, elevation_);
    auto at = [&](double t) { return ocs.toWorld(segs.pointAt(t)); };
    const std::vector<double> cuts = hostcurve::cutParams(params, 0.0, end, closed_, tol, at);
    std::vector<std::pair<double, double>> ranges;
    if (closed_) {
        if (cuts.empty())
            return Acad::eInvalidInput;
        for (size_t i = 0; i < cuts.size(); ++i)
            ranges.emplace_back(cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : cuts[0] + end);
    } else {
        const AcGeTol ptol = hostcurve::tolOf(tol);
        std::vector<double> bounds{0.0};
        for (double c : cuts)
            if (!at(c).isEqualTo(at(0.0), ptol) && !at(c).isEqualTo(at(end), ptol))
                bounds.push_back(c);
        bounds.push_back(end);
        for (size_t i = 0; i + 1 < bounds.size(); ++i)
            ranges.emplace_back(bounds[i], bounds[i + 1]);
    }
    // A piece from a to b (b may run past the end of a closed polyline and
    // wrap): its vertices are the point at a, the whole parameters between,
    // and the point at b; each sub-segment keeps its segment's turning (the
    // bulge of a part of an arc is tan of a quarter of its part of the
    // angle) and its widths interpolated along the segment.
    auto wrap = [&](double t) { return t >= end && closed_ ? t - end : t; };
    for (const auto& range : ranges) {
        auto* piece = new AcDbPolyline();
        piece->normal_ = normal_;
        piece->elevation_ = elevation_;
        piece->thickness_ = thickness_;
        piece->constantWidth_ = constantWidth_;
        std::vector<double> stops{range.first};
        for (double w = std::floor(range.first) + 1.0; w < range.second; w += 1.0)
            stops.push_back(w);
        stops.push_back(range.second);
        for (size_t k = 0; k < stops.size(); ++k) {
            const double t = wrap(stops[k]);
            Vertex v;
            v.point = k + 1 == stops.size() && range.second == end ? vertices_[closed_ ? 0 : n - 1].point : [&] {
                const V2 p = segs.pointAt(t);
                return AcGePoint2d(p.x, p.y);
            }();
            if (k + 1 < stops.size()) {
                // The segment that this sub-segment lies on.
                const double mid = wrap(0.5 * (stops[k] + stops[k + 1]));
                const unsigned int i = std::min(static_cast<unsigned int>(std::floor(mid)), segs.count() - 1);
                const double f0 = stops[k] - std::floor(0.5 * (stops[k] + stops[k + 1]));
                const double f1 = stops[k + 1] - std::floor(0.5 * (stops[k] + stops[k + 1]));
                const Vertex& sv = vertices_[i];
                const double angle = 4.0 * std::atan(sv.bulge);
                v.bulge = (f0 == 0.0 && f1 == 1.0) ? sv.bulge : std::tan(angle * (f1 - f0) / 4.0);
                v.startWidth = sv.startWidth + (sv.endWidth - sv.startWidth) * f0;
                v.endWidth = sv.startWidth + (sv.endWidth - sv.startWidth) * f1;
                v.identifier = sv.identifier;
            } else if (!closed_ && range.second == end) {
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
    assertReadEnabled();
    if (!finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
    const Ocs ocs = ocsOf(normal_, elevation_);
    plane.set(AcGePoint3d::kOrigin + ocs.n * elevation_, ocs.n);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (!finiteData(vertices_, normal_, elevation_))
        return Acad::eInvalidInput;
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
    for (Vertex& v : vertices_) {
        AcGePoint3d p = from.toWorld(v2(v.point));
        p.transformBy(xform);
        double h = 0.0;
        const V2 q = to.toOcs(p, h);
        v.point = AcGePoint2d(q.x, q.y);
        v.bulge *= bulgeSign;
        v.startWidth *= scale;
        v.endWidth *= scale;
    }
    normal_ = to.n;
    elevation_ = to.elevation;
    lengthsChanged();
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

// AcDbArc: a circular arc counter-clockwise about its normal from its start
// angle to its end angle, both kept in [0, 2 pi) and measured in the arc's
// own coordinate system. Its parameter is the angle, from the start angle to
// the end angle raised by 2 pi when it is not above the start (so equal
// angles make a whole turn).
#include <cmath>

#include "entities/circular.h"
#include "entities/intersect_with.h"
#include "host/tolerances.h"

using hostcurve::CircleGeom;
using hostcurve::kTwoPi;

HOST_RX_DEFINE_MEMBERS(AcDbArc, AcDbCurve)

AcDbArc::AcDbArc() = default;
// Only the angles are brought into range. Centre and radius are taken as given, and data that make
// no circle show up later, when geometry() fails. The normal keeps its default.
AcDbArc::AcDbArc(const AcGePoint3d& center, double radius, double startAngle, double endAngle)
    : center_(center), radius_(radius), startAngle_(hostcurve::normalizeAngle(startAngle)),
      endAngle_(hostcurve::normalizeAngle(endAngle))
{
}
AcDbArc::AcDbArc(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : center_(center), normal_(normal), radius_(radius), startAngle_(hostcurve::normalizeAngle(startAngle)),
      endAngle_(hostcurve::normalizeAngle(endAngle))
{
    AcGeVector3d unit;
    // A normal that cannot be made a unit vector stays as given, since a constructor has no status
    // to return.
    if (hostcurve::unitNormal(normal, unit))
        normal_ = unit;
}
// The arc owns its kept path; if none was ever made, the delete of null does nothing.
AcDbArc::~AcDbArc() { delete keptPath_.load(); }

hostcurve::KeptPath& AcDbArc::keptPath() const { return hostcurve::keptPathOf(keptPath_); }

AcGePoint3d AcDbArc::center() const { assertReadEnabled(); return center_; }
double AcDbArc::radius() const { assertReadEnabled(); return radius_; }
double AcDbArc::startAngle() const { assertReadEnabled(); return startAngle_; }
double AcDbArc::endAngle() const { assertReadEnabled(); return endAngle_; }
AcGeVector3d AcDbArc::normal() const { assertReadEnabled(); return normal_; }
double AcDbArc::thickness() const { assertReadEnabled(); return thickness_; }

Acad::ErrorStatus AcDbArc::setCenter(const AcGePoint3d& center)
{
    return hostcurve::forgetOnChange(setChecked(center_, center, hostcurve::finite(center)), keptPath_);
}

Acad::ErrorStatus AcDbArc::setRadius(double radius)
{
    // The first test turns away zero, negative values and NaN, the second infinity.
    return hostcurve::forgetOnChange(setChecked(radius_, radius, radius > 0.0 && std::isfinite(radius)), keptPath_);
}

Acad::ErrorStatus AcDbArc::setStartAngle(double angle)
{
    // The raw angle is what gets checked, while the normalized one is stored: -pi/2 is kept as 3
    // pi/2.
    return hostcurve::forgetOnChange(setChecked(startAngle_, hostcurve::normalizeAngle(angle), std::isfinite(angle)),
                                     keptPath_);
}

Acad::ErrorStatus AcDbArc::setEndAngle(double angle)
{
    return hostcurve::forgetOnChange(setChecked(endAngle_, hostcurve::normalizeAngle(angle), std::isfinite(angle)),
                                     keptPath_);
}

Acad::ErrorStatus AcDbArc::setNormal(const AcGeVector3d& normal)
{
    AcGeVector3d unit;
    const bool valid = hostcurve::unitNormal(normal, unit);
    return hostcurve::forgetOnChange(setChecked(normal_, unit, valid), keptPath_);
}

Acad::ErrorStatus AcDbArc::setThickness(double thickness)
{
    // The kept path is left alone, unlike in the other setters, because thickness does not alter
    // the arc's curve.
    return setChecked(thickness_, thickness, std::isfinite(thickness));
}

namespace {

// From 3 pi/2 to pi/2 the end becomes 5 pi/2, a sweep of pi. From 0 to 0 it becomes 2 pi, a whole
// turn. The result is therefore above the start for angles in range.
double endParamOf(double start, double end) { return end > start ? end : end + kTwoPi; }

// The arc's geometry and parameter range; false for data that make no arc.
bool geometry(const AcGePoint3d& c, const AcGeVector3d& n, double r, double sa, double ea, CircleGeom& g,
              double& t0, double& t1)
{
    // On failure t0 and t1 are not set, so callers must test the result before they use them.
    if (!g.set(c, n, r) || !std::isfinite(sa) || !std::isfinite(ea))
        return false;
    t0 = sa;
    t1 = endParamOf(sa, ea);
    return true;
}

bool clampParam(double& t, double t0, double t1)
{
    // The slack grows with the sweep, so rounding is forgiven in proportion to the arc's range.
    const double slack = (t1 - t0) * HostTol::kParamRangeRelative;
    // Written as a negated test so that NaN, for which both comparisons are false, is refused as
    // well.
    if (!(t >= t0 - slack && t <= t1 + slack))
        return false;
    t = std::clamp(t, t0, t1);
    return true;
}

} // namespace

Adesk::Boolean AcDbArc::isClosed() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    // Holds for a whole-turn arc too, although its two ends then coincide.
    return false;
}

Acad::ErrorStatus AcDbArc::getStartParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (!std::isfinite(startAngle_))
        return Acad::eInvalidInput;
    param = startAngle_;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getEndParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (!std::isfinite(startAngle_) || !std::isfinite(endAngle_))
        return Acad::eInvalidInput;
    param = endParamOf(startAngle_, endAngle_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    // The parameter is not wrapped by 2 pi. On an arc from 3 pi/2 to pi/2 the range is 3 pi/2 to 5
    // pi/2, so pi/2 is refused and the end has to be given as 5 pi/2. Clamping changes only the
    // local copy.
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1) || !clampParam(param, t0, t1))
        return Acad::eInvalidInput;
    point = g.pointAt(param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    if (!hostcurve::finite(point) || !geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1))
        return Acad::eInvalidInput;
    // Scaled by the larger of the point's distance from the origin and the arc's farthest possible
    // reach from it, because rounding errors grow with the size of the coordinates.
    const double tol = HostTol::kOnCurveSlack *
                       hostcurve::pointTolerance(std::max(hostcurve::magnitude(point), hostcurve::magnitude(center_) + radius_));
    // The ends first, so that a point at an end gets its exact parameter.
    if (point.distanceTo(g.pointAt(t0)) <= tol) {
        param = t0;
        return Acad::eOk;
    }
    // On a whole turn both ends are the same point; the start was tested first, so the answer
    // there is t0, not t1.
    if (point.distanceTo(g.pointAt(t1)) <= tol) {
        param = t1;
        return Acad::eOk;
    }
    return hostcurve::angleOnArc(g, point, t0, t1, tol, param) ? Acad::eOk : Acad::ePointNotOnEntity;
}

Acad::ErrorStatus AcDbArc::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1) || !clampParam(param, t0, t1))
        return Acad::eInvalidInput;
    // Length is radius times angle. With radius 2 and a start of pi/2, the parameter pi lies at
    // distance pi.
    dist = radius_ * (param - t0);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getParamAtDist(double dist, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    // The radius is tested again because the next step divides by it.
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1) || !(radius_ > 0.0))
        return Acad::eInvalidInput;
    // The inverse of getDistAtParam(): distance pi on radius 2 from pi/2 gives pi. A distance just
    // past either end is pulled back to it; one farther out, or NaN, is refused.
    double t = t0 + dist / radius_;
    if (!clampParam(t, t0, t1))
        return Acad::eInvalidInput;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::splitRefused())
        return Acad::eInvalidInput;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1))
        return Acad::eInvalidInput;
    // Checked before a piece is made, so one bad parameter refuses the whole call and leaves
    // curveSegments as it was.
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const double tol = hostcurve::pointTolerance(hostcurve::magnitude(center_) + radius_);
    auto at = [&](double t) { return g.pointAt(t); };
    const std::vector<double> cuts = hostcurve::cutParams(params, t0, t1, /*closed=*/false, tol, at);
    std::vector<double> bounds{t0};
    const AcGeTol ptol = hostcurve::tolOf(tol);
    // Cuts that fall on an end are left out. They would make a piece of almost no length, or, with
    // equal bounds, one that endParamOf() reads as a whole turn.
    for (double c : cuts)
        if (!at(c).isEqualTo(at(t0), ptol) && !at(c).isEqualTo(at(t1), ptol))
            bounds.push_back(c);
    bounds.push_back(t1);
    // Each neighbouring pair of bounds makes one piece. An arc from 0 to 3 pi/2 cut at pi has
    // bounds 0, pi and 3 pi/2, hence two pieces; with no cut left the result is one piece of the
    // full length.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        // The constructor normalizes the bounds, so a piece from 2 pi to 5 pi/2 is stored as 0 to
        // pi/2. The pieces are new objects in no database, and the caller has to take them over.
        auto* piece = new AcDbArc(center_, normal_, radius_, bounds[i], bounds[i + 1]);
        piece->thickness_ = thickness_;
        piece->copyEntityPropertiesFrom(*this);
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::planeRefused())
        return Acad::eNotApplicable;
    assertReadEnabled();
    CircleGeom g;
    double t0, t1;
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1))
        return Acad::eInvalidInput;
    plane.set(center_, g.normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    CircleGeom g;
    double t0, t1;
    if (!geometry(center_, normal_, radius_, startAngle_, endAngle_, g, t0, t1))
        return Acad::eInvalidInput;
    // Taken before transformCircle() turns g into the new circle; afterwards the old ends could
    // not be computed.
    AcGePoint3d p0 = g.pointAt(t0), p1 = g.pointAt(t1);
    bool mirrored = false;
    // No member has been written yet, so a refused transform leaves the arc unchanged.
    if (!hostcurve::transformCircle(g, xform, mirrored))
        return Acad::eNotApplicable;
    p0.transformBy(xform);
    p1.transformBy(xform);
    // Measured afresh from the moved end points, because angles count from the new circle's own
    // axes, which need not be the old axes carried along.
    double a0 = g.angleOf(p0), a1 = g.angleOf(p1);
    // A mirror turns the arc's direction about its normal: its ends swap.
    if (mirrored)
        std::swap(a0, a1);
    // Write access was checked at the top, so the members are set directly. That bypasses the
    // setters, which is why the kept path has to be dropped by hand below.
    center_ = g.center;
    normal_ = g.normal;
    radius_ = g.radius;
    startAngle_ = a0;
    endAngle_ = a1;
    thickness_ *= xform.scale();
    hostcurve::forgetPath(keptPath_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbArc::intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                         Adesk::GsMarker, Adesk::GsMarker) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return hostcurve::intersectWith(this, other, intType, points);
}

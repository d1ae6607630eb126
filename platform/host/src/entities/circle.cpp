// AcDbCircle: a whole circle about its normal; its parameter is the angle
// from the X axis of its own coordinate system, 0 to 2 pi. Its pieces are arcs.
#include <cmath>

#include "entities/circular.h"
#include "entities/intersect_with.h"
#include "host/tolerances.h"

using hostcurve::CircleGeom;
using hostcurve::kTwoPi;

// Answers the curve queries of a whole circle and guards changes to its data. Queries that need
// geometry build a fresh CircleGeom from centre, normal and radius on each call, and fail when
// those make no circle. Parameter and angle are one number, and arc length is that number times
// the radius. The path kept for intersections depends on the same three values, so whatever
// changes one of them must also forget that path.
HOST_RX_DEFINE_MEMBERS(AcDbCircle, AcDbCurve)

AcDbCircle::AcDbCircle() = default;
// A zero or non-finite normal is stored as given, and the radius is not checked. The constructor
// reports nothing: CircleGeom::set refuses such data later, when a query first needs the geometry.
AcDbCircle::AcDbCircle(const AcGePoint3d& center, const AcGeVector3d& normal, double radius)
    : center_(center), normal_(normal), radius_(radius)
{
    AcGeVector3d unit;
    if (hostcurve::unitNormal(normal, unit))
        normal_ = unit;
}
// The holder is null until a path is first asked for, and deleting null does nothing. A
// computation still holding a FramedPath shares its ownership, so that path outlives the circle.
AcDbCircle::~AcDbCircle() { delete keptPath_.load(); }

hostcurve::KeptPath& AcDbCircle::keptPath() const { return hostcurve::keptPathOf(keptPath_); }

AcGePoint3d AcDbCircle::center() const { assertReadEnabled(); return center_; }
double AcDbCircle::radius() const { assertReadEnabled(); return radius_; }
AcGeVector3d AcDbCircle::normal() const { assertReadEnabled(); return normal_; }
double AcDbCircle::thickness() const { assertReadEnabled(); return thickness_; }

Acad::ErrorStatus AcDbCircle::setCenter(const AcGePoint3d& center)
{
    // The path is forgotten only on eOk, so a refused centre leaves the kept path in place.
    return hostcurve::forgetOnChange(setChecked(center_, center, hostcurve::finite(center)), keptPath_);
}

Acad::ErrorStatus AcDbCircle::setRadius(double radius)
{
    // The comparison is false for NaN, and isfinite turns away infinity. Zero is refused here too.
    return hostcurve::forgetOnChange(setChecked(radius_, radius, radius > 0.0 && std::isfinite(radius)), keptPath_);
}

Acad::ErrorStatus AcDbCircle::setNormal(const AcGeVector3d& normal)
{
    AcGeVector3d unit;
    const bool valid = hostcurve::unitNormal(normal, unit);
    return hostcurve::forgetOnChange(setChecked(normal_, unit, valid), keptPath_);
}

Acad::ErrorStatus AcDbCircle::setThickness(double thickness)
{
    // No path is forgotten: the kept path is made from centre, normal and radius alone.
    return setChecked(thickness_, thickness, std::isfinite(thickness));
}

namespace {

// Works on t in place: a value outside the range by no more than the slack is pulled to the nearer
// end, and one further out is left as it is and refused.
bool clampParam(double& t)
{
    const double slack = kTwoPi * HostTol::kParamRangeRelative;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well.
    if (!(t >= -slack && t <= kTwoPi + slack))
        return false;
    t = std::clamp(t, 0.0, kTwoPi);
    return true;
}

} // namespace

Adesk::Boolean AcDbCircle::isClosed() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return true;
}

Adesk::Boolean AcDbCircle::isPeriodic() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return true;
}

Acad::ErrorStatus AcDbCircle::getStartParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getEndParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    param = kTwoPi;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    // The parameter is this method's own copy, so clamping it does not reach the caller. The point
    // is written only on success.
    if (!g.set(center_, normal_, radius_) || !clampParam(param))
        return Acad::eInvalidInput;
    // The closing point is the start point, exactly.
    point = g.pointAt(param == kTwoPi ? 0.0 : param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    if (!hostcurve::finite(point) || !g.set(center_, normal_, radius_))
        return Acad::eInvalidInput;
    // No point of the circle has a coordinate larger than the centre's magnitude plus the radius:
    // centre (100, 0, 0) and radius 5 give 105.
    const double tol = HostTol::kOnCurveSlack *
                       hostcurve::pointTolerance(std::max(hostcurve::magnitude(point), hostcurve::magnitude(center_) + radius_));
    // Tested before the angle is taken: a point a hair below the X axis would otherwise give
    // almost 2 pi instead of 0.
    if (point.distanceTo(g.pointAt(0.0)) <= tol) {
        param = 0.0;
        return Acad::eOk;
    }
    double off = 0.0;
    const double a = g.angleOf(point, off);
    if (off > tol)
        return Acad::ePointNotOnEntity;
    param = a;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    if (!g.set(center_, normal_, radius_) || !clampParam(param))
        return Acad::eInvalidInput;
    // With radius 2, parameter pi gives 2 pi, half of the circumference 4 pi.
    dist = radius_ * param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getParamAtDist(double dist, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    CircleGeom g;
    // CircleGeom::set lets a zero radius through, so it is refused here before the division.
    if (!g.set(center_, normal_, radius_) || !(radius_ > 0.0))
        return Acad::eInvalidInput;
    double t = dist / radius_;
    if (!clampParam(t))
        return Acad::eInvalidInput;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const
{
    const hostcurve::CurveOperation operation;
    // Asked before the data are looked at, so a call that then fails on its input has still used
    // up one refusal.
    if (hostcurve::splitRefused())
        return Acad::eInvalidInput;
    assertReadEnabled();
    CircleGeom g;
    if (!g.set(center_, normal_, radius_))
        return Acad::eInvalidInput;
    // All parameters are checked before the first piece is made, so one bad value refuses the call
    // with curveSegments untouched.
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const double tol = hostcurve::pointTolerance(hostcurve::magnitude(center_) + radius_);
    auto at = [&](double t) { return g.pointAt(t); };
    const std::vector<double> cuts = hostcurve::cutParams(params, 0.0, kTwoPi, /*closed=*/true, tol, at);
    if (cuts.empty())
        return Acad::eInvalidInput;
    // k cuts give k arcs, the last across the closing point; one cut gives
    // the whole turn opened there.
    const size_t k = cuts.size();
    // Cuts at 1 and 3 give an arc from 1 to 3 and one from 3 to 1 + 2 pi, which crosses the
    // closing point.
    for (size_t i = 0; i < k; ++i) {
        const double from = cuts[i];
        // One cut: equal angles, the whole turn (cuts[0] + 2 pi could round
        // to an angle a hair away, which would make a sliver).
        const double to = i + 1 < k ? cuts[i + 1] : (k == 1 ? from : cuts[0] + kTwoPi);
        // Nothing here deletes the pieces; they pass to the caller through the array, behind
        // whatever it already holds.
        auto* piece = new AcDbArc(center_, g.normal, radius_, from, to);
        piece->setThickness(thickness_);
        piece->copyEntityPropertiesFrom(*this);
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::planeRefused())
        return Acad::eNotApplicable;
    assertReadEnabled();
    CircleGeom g;
    if (!g.set(center_, normal_, radius_))
        return Acad::eInvalidInput;
    plane.set(center_, g.normal);
    planarity = AcDb::kPlanar;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    CircleGeom g;
    if (!g.set(center_, normal_, radius_))
        return Acad::eInvalidInput;
    bool mirrored = false;
    // Works on the copy g, so a refused matrix leaves the circle as it was. The mirror flag goes
    // unused, as a whole circle has no ends to swap.
    if (!hostcurve::transformCircle(g, xform, mirrored))
        return Acad::eNotApplicable;
    center_ = g.center;
    normal_ = g.normal;
    radius_ = g.radius;
    thickness_ *= xform.scale();
    // The fields were written directly, without the setters that would forget the path.
    hostcurve::forgetPath(keptPath_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbCircle::intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                            Adesk::GsMarker, Adesk::GsMarker) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return hostcurve::intersectWith(this, other, intType, points);
}

// AcDbLine: a straight segment whose parameter is the distance from its
// start point (0 to its length).
#include <algorithm>
#include <cmath>

#include "entities/curve_support.h"
#include "entities/intersect_with.h"
#include "host/tolerances.h"

using hostcurve::finite;

// Keeps a segment as two end points, a normal and a thickness, and answers curve queries from
// them. The length is not stored: the methods that need it measure the ends afresh, so moving an
// end changes the parameter range at once. Queries check for read access and refuse non-finite
// geometry before they write an output argument. Parameters and distances pass through inRange,
// which clamps them, and pointOnLine relies on that clamping. Splitting takes its cut list from
// cutParams, and intersections are handed to the shared curve code.
HOST_RX_DEFINE_MEMBERS(AcDbLine, AcDbCurve)

AcDbLine::AcDbLine() = default;
AcDbLine::AcDbLine(const AcGePoint3d& start, const AcGePoint3d& end) : start_(start), end_(end) {}
AcDbLine::~AcDbLine() = default;

AcGePoint3d AcDbLine::startPoint() const
{
    assertReadEnabled();
    return start_;
}

Acad::ErrorStatus AcDbLine::setStartPoint(const AcGePoint3d& point)
{
    return setChecked(start_, point, finite(point));
}

AcGePoint3d AcDbLine::endPoint() const
{
    assertReadEnabled();
    return end_;
}

Acad::ErrorStatus AcDbLine::setEndPoint(const AcGePoint3d& point)
{
    return setChecked(end_, point, finite(point));
}

AcGeVector3d AcDbLine::normal() const
{
    assertReadEnabled();
    return normal_;
}

Acad::ErrorStatus AcDbLine::setNormal(const AcGeVector3d& normal)
{
    AcGeVector3d unit;
    // The vector passed on for storage is unit, not the caller's argument, so the stored normal
    // does not depend on the argument's length.
    const bool valid = hostcurve::unitNormal(normal, unit);
    return setChecked(normal_, unit, valid);
}

double AcDbLine::thickness() const
{
    assertReadEnabled();
    return thickness_;
}

Acad::ErrorStatus AcDbLine::setThickness(double thickness)
{
    return setChecked(thickness_, thickness, std::isfinite(thickness));
}

Adesk::Boolean AcDbLine::isClosed() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return false;
}

Acad::ErrorStatus AcDbLine::getStartParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    // The answer is 0 for every valid line, but NaN or infinite ends are still refused, as in
    // getEndParam.
    if (!finite(start_) || !finite(end_))
        return Acad::eInvalidInput;
    param = 0.0;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getEndParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const double len = start_.distanceTo(end_);
    // Testing the length covers bad ends and also finite ends too far apart: x = -1e308 and x =
    // 1e308 give a distance beyond the range of a double.
    if (!std::isfinite(len))
        return Acad::eInvalidInput;
    param = len;
    return Acad::eOk;
}

namespace {

// The parameter clamped into [0, len] when it lies there up to rounding.
bool inRange(double& t, double len)
{
    // The slack grows with the length but never shrinks below that of a unit line, so a very short
    // or zero-length line still tolerates rounding.
    const double slack = std::max(len, 1.0) * HostTol::kParamRangeRelative;
    // Written as a negated range test so that NaN, which fails every comparison, is refused.
    if (!(t >= -slack && t <= len + slack))
        return false;
    // The caller's variable is changed: a value just outside becomes exactly 0 or len, which
    // pointOnLine tests with ==.
    t = std::clamp(t, 0.0, len);
    return true;
}

// Expects t already clamped by inRange. The ends are returned as stored, without rounding, and a
// line of zero length returns at the first test, before t / len could divide by zero. With len 10
// and t 2.5 the result lies a quarter of the way from s to e.
AcGePoint3d pointOnLine(const AcGePoint3d& s, const AcGePoint3d& e, double t, double len)
{
    if (t == 0.0)
        return s;
    if (t == len)
        return e;
    return s + (e - s) * (t / len);
}

} // namespace

Acad::ErrorStatus AcDbLine::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const double len = start_.distanceTo(end_);
    if (!std::isfinite(len) || !inRange(param, len))
        return Acad::eInvalidInput;
    point = pointOnLine(start_, end_, param, len);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (!finite(point) || !finite(start_) || !finite(end_))
        return Acad::eInvalidInput;
    const double tol = HostTol::kOnCurveSlack *
                       hostcurve::pointTolerance(std::max({hostcurve::magnitude(point), hostcurve::magnitude(start_),
                                                           hostcurve::magnitude(end_)}));
    // The ends first, so that a point at an end gets its exact parameter.
    const double len = start_.distanceTo(end_);
    // On a line shorter than the tolerance both ends may match; the start wins and gives 0.
    if (point.distanceTo(start_) <= tol) {
        param = 0.0;
        return Acad::eOk;
    }
    if (point.distanceTo(end_) <= tol) {
        param = len;
        return Acad::eOk;
    }
    // With no length there is no direction to project on, and both ends have already been tried.
    if (!(len > 0.0))
        return Acad::ePointNotOnEntity;
    const AcGeVector3d dir = (end_ - start_) / len;
    const double t = (point - start_).dotProduct(dir);
    // No slack is needed here, because points just past an end were caught by the end tests above.
    if (t < 0.0 || t > len)
        return Acad::ePointNotOnEntity;
    // Compares the point with its foot on the line. For a line from (0,0,0) to (10,0,0), the point
    // (4,3,0) gives t = 4 and a foot 3 away, so it is refused unless the tolerance reaches 3.
    if ((start_ + dir * t).distanceTo(point) > tol)
        return Acad::ePointNotOnEntity;
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const double len = start_.distanceTo(end_);
    if (!std::isfinite(len) || !inRange(param, len))
        return Acad::eInvalidInput;
    dist = param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getParamAtDist(double dist, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const double len = start_.distanceTo(end_);
    if (!std::isfinite(len) || !inRange(dist, len))
        return Acad::eInvalidInput;
    param = dist;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::splitRefused())
        return Acad::eInvalidInput;
    assertReadEnabled();
    const double len = start_.distanceTo(end_);
    if (!std::isfinite(len))
        return Acad::eInvalidInput;
    // cutParams would silently skip a NaN or infinite value; here one such value fails the whole
    // call before a piece is made.
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const double tol = hostcurve::pointTolerance(std::max(hostcurve::magnitude(start_), hostcurve::magnitude(end_)));
    auto at = [&](double t) { return pointOnLine(start_, end_, t, len); };
    std::vector<double> bounds = hostcurve::cutParams(params, 0.0, len, /*closed=*/false, tol, at);
    // Cuts at the ends would give pieces of no length; the ends themselves
    // bound the first and the last piece.
    bounds.erase(std::remove_if(bounds.begin(), bounds.end(),
                                [&](double c) {
                                    return at(c).isEqualTo(start_, hostcurve::tolOf(tol)) ||
                                           at(c).isEqualTo(end_, hostcurve::tolOf(tol));
                                }),
                 bounds.end());
    // For length 10 and parameters 7, 3, 12 and 0, cutParams drops 12 and sorts the rest, and the
    // erase removes 0. The bounds become 0, 3, 7, 10 and give three pieces. With no cuts left, the
    // result is one piece covering the whole line.
    bounds.insert(bounds.begin(), 0.0);
    bounds.push_back(len);
    curveSegments.setPhysicalLength(curveSegments.length() + static_cast<int>(bounds.size()) - 1);
    // Each cut point is computed once and carried over, so neighbouring pieces share a
    // bit-identical point.
    AcGePoint3d from = at(bounds[0]);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const AcGePoint3d to = at(bounds[i + 1]);
        auto* piece = new AcDbLine(from, to);
        from = to;
        piece->normal_ = normal_;
        piece->thickness_ = thickness_;
        piece->copyEntityPropertiesFrom(*this);
        // The array receives raw pointers, and the pieces are the caller's to manage from here on.
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::planeRefused())
        return Acad::eNotApplicable;
    assertReadEnabled();
    if (!finite(start_) || !finite(end_) || !finite(normal_))
        return Acad::eInvalidInput;
    const AcGeVector3d d = end_ - start_;
    const double len = d.length();
    AcGeVector3d n = normal_;
    // The line's own normal when it is perpendicular to the line; else some
    // perpendicular (every plane through the line is as good).
    if (len > 0.0 && std::fabs(n.dotProduct(d / len)) > AcGeContext::gTol.equalVector())
        n = (d / len).perpVector();
    plane.set(start_, n);
    planarity = AcDb::kLinear;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // Checked before the first change, so a refused matrix leaves the line untouched.
    if (!finite(xform))
        return Acad::eInvalidInput;
    start_.transformBy(xform);
    end_.transformBy(xform);
    AcGeVector3d unit;
    // A move of a line on the world Z axis keeps its normal as it is.
    if (!hostcurve::movesAlongWorldZ(xform, normal_) && hostcurve::transformNormal(normal_, xform, unit))
        normal_ = unit;
    // A scale of 2 turns a thickness of 3 into 6.
    thickness_ *= xform.scale();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLine::intersectWith(const AcDbEntity* other, AcDb::Intersect intType, AcGePoint3dArray& points,
                                          Adesk::GsMarker, Adesk::GsMarker) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (other != nullptr && intType == AcDb::kOnBothOperands && other->isA() == AcDbLine::desc()) {
        const auto* o = static_cast<const AcDbLine*>(other);
        // The other line's fields are read directly below, bypassing its accessors, so its read
        // access is checked here.
        o->assertReadEnabled();
        return hostcurve::intersectLines(this, start_, end_, o, o->start_, o->end_, points);
    }
    // Also takes a null operand and unsupported intersection types, which it answers with an error
    // status.
    return hostcurve::intersectWith(this, other, intType, points);
}

// AcDbSpline's curve operations over its knot range: points, parameters of
// points (Newton from seeds along each Bezier piece), lengths, splits into
// open clamped pieces (a closed spline's last piece runs across its closing
// point), its plane and its transformation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "entities/curve_support.h"
#include "entities/intersect_with.h"
#include "entities/spline_data.h"
#include "host/tolerances.h"

// Answers questions about the spline by parameter, point or length, and cuts it into new splines.
// A parameter asked about goes through clampParam, and pointAt gives back the stored ends. Length
// queries share the table from pieces(): they find the piece that holds the parameter or distance
// and measure only within it. transformBy is the one operation here that changes the spline, and
// it ends with derive() so that the derived values follow the control points.
Adesk::Boolean AcDbSpline::isClosed() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return !data_->null && data_->closedGeometry;
}

// Gives the flag as it was passed in, where isClosed goes by the measured gap between the ends. A
// spline made from fit points keeps the default and answers false.
Adesk::Boolean AcDbSpline::isPeriodic() const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return !data_->null && data_->periodicFlag;
}

Acad::ErrorStatus AcDbSpline::getStartParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (data_->null)
        return Acad::eDegenerateGeometry;
    param = data_->curve.start();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getEndParam(double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    if (data_->null)
        return Acad::eDegenerateGeometry;
    param = data_->curve.end();
    return Acad::eOk;
}

namespace {

// Lets a parameter overshoot slightly, in proportion to the range, and then writes it back inside.
// The negated test also turns NaN away, which std::clamp would let through.
bool clampParam(const AcDbSpline::Data& d, double& t)
{
    const double t0 = d.curve.start(), t1 = d.curve.end();
    const double slack = (t1 - t0) * HostTol::kParamRangeRelative;
    if (!(t >= t0 - slack && t <= t1 + slack))
        return false;
    t = std::clamp(t, t0, t1);
    return true;
}

AcGePoint3d pointAt(const AcDbSpline::Data& d, double t)
{
    if (t == d.curve.start())
        return d.startPoint;
    if (t == d.curve.end())
        return d.endPoint;
    return hostgeom::evalPoint(d.curve, t);
}

double distAt(const AcDbSpline::Data& d, double t)
{
    // The piece holding t (the last whose start is at or before it), then
    // the quadrature over its part.
    const AcDbSpline::Data::Pieces& p = d.pieces();
    // The search begins at the second piece so that the index cannot fall below 0. With pieces
    // starting at 0, 2 and 5, t = 2 finds the third and steps back to the second; t = 6 finds none
    // and steps back to the third.
    const auto after = std::upper_bound(p.bezier.begin() + 1, p.bezier.end(), t,
                                        [](double u, const hostgeom::BezierSpan& s) { return u < s.u0; });
    const size_t i = static_cast<size_t>(after - p.bezier.begin()) - 1;
    return p.cumulative[i] + hostgeom::arcLengthOfMoved(p.moved, p.bezier[i].u0, t);
}

} // namespace

Acad::ErrorStatus AcDbSpline::getPointAtParam(double param, AcGePoint3d& point) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    if (!clampParam(d, param))
        return Acad::eInvalidInput;
    point = pointAt(d, param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getParamAtPoint(const AcGePoint3d& point, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    if (!hostcurve::finite(point))
        return Acad::eInvalidInput;
    const double tol = HostTol::kOnCurveSlack *
                       hostcurve::pointTolerance(std::max(hostcurve::magnitude(point), d.magnitude));
    // The ends are tried first, which spares the search and settles the closing point of a closed
    // spline: a point near both ends gets the start parameter.
    if (point.distanceTo(d.startPoint) <= tol) {
        param = d.curve.start();
        return Acad::eOk;
    }
    if (point.distanceTo(d.endPoint) <= tol) {
        param = d.curve.end();
        return Acad::eOk;
    }
    const hostgeom::NearestParam nearest = hostgeom::nearestParam(d.curve, d.pieces().bezier, point, tol);
    if (!(nearest.distance <= tol))
        return Acad::ePointNotOnEntity;
    param = nearest.param;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getDistAtParam(double param, double& dist) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    if (!clampParam(d, param))
        return Acad::eInvalidInput;
    // The end takes the stored total, so it equals the length getParamAtDist checks against and is
    // not measured anew with other rounding.
    dist = param == d.curve.end() ? d.pieces().length : distAt(d, param);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getParamAtDist(double dist, double& param) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    const AcDbSpline::Data::Pieces& p = d.pieces();
    const double slack = p.length * HostTol::kParamRangeRelative;
    if (!(dist >= -slack && dist <= p.length + slack))
        return Acad::eInvalidInput;
    dist = std::clamp(dist, 0.0, p.length);
    // The last piece whose start is at or before the distance (the lengths
    // grow along the pieces).
    const size_t i =
        static_cast<size_t>(std::upper_bound(p.cumulative.begin() + 1, p.cumulative.end(), dist) - p.cumulative.begin()) - 1;
    // Newton on the length within the piece, kept inside a bisection bracket.
    const hostgeom::BezierSpan& s = p.bezier[i];
    double lo = s.u0, hi = s.u1;
    // For piece starts 0, 4 and 9, total 12 and dist 6, i is 1, target 2 and pieceLen 5, so the
    // first guess is 40% of the way through the piece's range. A piece without length starts at
    // u0, which avoids dividing by zero.
    const double target = dist - p.cumulative[i];
    const double pieceLen = (i + 1 < p.bezier.size() ? p.cumulative[i + 1] : p.length) - p.cumulative[i];
    double t = pieceLen > 0.0 ? s.u0 + (s.u1 - s.u0) * (target / pieceLen) : s.u0;
    const double accuracy = HostTol::kParamAtDistRelative * std::max(p.length, 1.0);
    for (int it = 0; it < HostTol::kParamAtDistMaxIterations; ++it) {
        // f is the length in excess at t, and the speed is its derivative. Length grows with t, so
        // a positive f makes t the new upper bound and a negative one the lower.
        const double f = hostgeom::arcLengthOfMoved(p.moved, s.u0, t) - target;
        if (std::fabs(f) <= accuracy)
            break;
        if (f > 0.0)
            hi = t;
        else
            lo = t;
        AcGeVector3d der[3];
        hostgeom::evalDerivs(d.curve, t, der);
        const double speed = der[1].length();
        double nt = speed > 0.0 ? t - f / speed : 0.5 * (lo + hi);
        // Where the curve is slow Newton can overshoot: with t = 1.5 as the upper bound, 0 as the
        // lower, f = 0.5 and speed 0.1, the step lands at -3.5, so the middle, 0.75, is taken. A
        // NaN step ends here too.
        if (!(nt > lo && nt < hi))
            nt = 0.5 * (lo + hi);
        if (nt == t)
            break;
        t = nt;
    }
    param = t;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getSplitCurves(const AcGeDoubleArray& params, AcDbVoidPtrArray& curveSegments) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::splitRefused())
        return Acad::eInvalidInput;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    for (double p : params)
        if (!std::isfinite(p))
            return Acad::eInvalidInput;
    const double t0 = d.curve.start(), t1 = d.curve.end();
    const double tol = hostcurve::pointTolerance(d.magnitude);
    const bool closed = d.closedGeometry;
    auto at = [&](double t) { return pointAt(d, t); };
    const std::vector<double> cuts = hostcurve::cutParams(params, t0, t1, closed, tol, at);
    std::vector<hostgeom::Nurbs> pieces;
    if (closed) {
        // A closed spline needs at least one cut to open it, whereas an open one without cuts
        // yields a single piece, the whole curve.
        if (cuts.empty())
            return Acad::eInvalidInput;
        for (size_t i = 0; i + 1 < cuts.size(); ++i)
            pieces.push_back(hostgeom::extract(d.curve, cuts[i], cuts[i + 1]));
        // Across the closing point: the end of the curve, then its start.
        const double last = cuts.back(), first = cuts.front();
        // On a range 0 to 10, cuts 3 and 7 give 3 to 7, then 7 to 10 joined to 0 to 3. Cuts 0 and
        // 5 give 0 to 5 and 5 to 10; joining would add an empty stretch.
        if (first == t0)
            pieces.push_back(hostgeom::extract(d.curve, last, t1));
        else
            pieces.push_back(
                hostgeom::join(hostgeom::extract(d.curve, last, t1), hostgeom::extract(d.curve, t0, first)));
    } else {
        const AcGeTol ptol = hostcurve::tolOf(tol);
        std::vector<double> bounds{t0};
        for (double c : cuts) {
            // Cuts whose point coincides with an end are dropped and the others become bounds: 2
            // and 5 on a range 0 to 10 give 0, 2, 5, 10 and so three pieces.
            const AcGePoint3d point = at(c);
            if (!point.isEqualTo(d.startPoint, ptol) && !point.isEqualTo(d.endPoint, ptol))
                bounds.push_back(c);
        }
        bounds.push_back(t1);
        for (size_t i = 0; i + 1 < bounds.size(); ++i)
            pieces.push_back(hostgeom::extract(d.curve, bounds[i], bounds[i + 1]));
    }
    for (const hostgeom::Nurbs& c : pieces) {
        AcGePoint3dArray pts(c.numControlPoints());
        AcGeDoubleArray knots(static_cast<int>(c.knots.size())), weights(c.numControlPoints());
        const bool rational = c.isRational();
        for (int i = 0; i < c.numControlPoints(); ++i) {
            pts.append(c.controlPoint(i));
            weights.append(c.weight(i));
        }
        for (double k : c.knots)
            knots.append(k);
        // Each piece is appended as a raw pointer and nothing here deletes it, so whoever receives
        // the array has to take it over. The weights are passed even for a non-rational piece, as
        // the constructor then ignores them.
        auto* piece = new AcDbSpline(c.degree, rational, /*closed=*/false, /*periodic=*/false, pts, knots, weights,
                                     d.controlPtTol, d.knotTol);
        piece->copyEntityPropertiesFrom(*this);
        curveSegments.append(piece);
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const
{
    const hostcurve::CurveOperation operation;
    if (hostcurve::planeRefused())
        return Acad::eNotApplicable;
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    // Filled in for every planarity: a linear spline gets just one of the many planes through its
    // line, and a non-planar one has control points off the plane, so callers must look at
    // planarity first.
    plane.set(d.planeOrigin, d.planeNormal);
    planarity = d.planarity;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::transformBy(const AcGeMatrix3d& xform)
{
    const hostcurve::CurveOperation operation;
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    // Tested before any control point is written, so a refused matrix leaves the spline untouched.
    if (!hostcurve::finite(xform))
        return Acad::eInvalidInput;
    Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    // A spline is affinely invariant: transforming its control points
    // transforms the curve. What was derived from the curve stays when they
    // stay as they were to the bit (an alignment that is the identity).
    bool moved = false;
    for (hostgeom::H4& h : d.curve.cp) {
        // The stored x, y and z carry the weight as a factor: (6,4,0) with weight 2 is the point
        // (3,2,0), which a shift of 1 in x makes (4,2,0), stored as (8,4,0). The weight itself
        // does not change.
        AcGePoint3d p(h.x / h.w, h.y / h.w, h.z / h.w);
        p.transformBy(xform);
        const hostgeom::H4 before = h;
        h = hostgeom::H4{p.x * h.w, p.y * h.w, p.z * h.w, h.w};
        // Rounding in the divide and multiply can also count as a move, which costs only a rebuild
        // of the pieces.
        moved = moved || std::memcmp(&before, &h, sizeof h) != 0;
    }
    for (AcGePoint3d& p : d.fitPoints)
        p.transformBy(xform);
    d.startTangent.transformBy(xform);
    d.endTangent.transformBy(xform);
    // Runs even when nothing moved; the ends and planarity are then worked out again, but the
    // pieces and the path are kept.
    d.derive(/*keepPieces=*/!moved);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::intersectWith(const AcDbEntity* other, AcDb::Intersect intType,
                                            AcGePoint3dArray& points, Adesk::GsMarker, Adesk::GsMarker) const
{
    const hostcurve::CurveOperation operation;
    assertReadEnabled();
    return hostcurve::intersectWith(this, other, intType, points);
}

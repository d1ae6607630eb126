// AcDbSpline's construction and data: a NURBS curve made from fit points (a
// cubic through them, at chord-length parameters) or from NURBS data. The
// fit data and the flags given are kept to be reported back; the geometry is
// the NURBS curve, and what is derived from it once (pieces, lengths, ends,
// planarity). Its curve operations are in spline_curve.cpp.
//
// Caveats: a fit-data spline always interpolates its fit points (the fit
// tolerance is kept but not used to approximate) and is always cubic; a
// periodic spline must come with its control points already wrapped.
#include <cmath>
#include <utility>
#include <vector>

#include "entities/curve_support.h"
#include "entities/spline_data.h"
#include "host/tolerances.h"

// Turns fit points or NURBS data into one Data record, works out its ends, closure and planarity,
// and hands the stored data back. Both constructors fill the record, set null by whether a curve
// could be made, and then call derive(), which relies on both being settled. The table of pieces
// waits until pieces() is first asked for it. A setter builds a second spline and swaps records,
// so refused input leaves the old one as it was.
HOST_RX_DEFINE_MEMBERS(AcDbSpline, AcDbCurve)

namespace {

bool finiteVec(const AcGeVector3d& v) { return hostcurve::finite(v); }

} // namespace

const AcDbSpline::Data::Pieces& AcDbSpline::Data::pieces() const
{
    const std::lock_guard<std::mutex> guard(piecesMutex_);
    if (!pieces_) {
        // Built in a local and moved into pieces_ last, so a throw on the way leaves nothing half
        // made and the next call starts again.
        auto p = std::make_unique<Pieces>();
        p->bezier = hostgeom::toBezier(curve);
        p->moved = hostgeom::movedToOrigin(curve);
        p->cumulative.reserve(p->bezier.size());
        for (const hostgeom::BezierSpan& s : p->bezier) {
            // The running length is stored before this piece is added: pieces of length 4, 5 and 3
            // give cumulative 0, 4, 9 and length 12. distAt and getParamAtDist count on these
            // being starts.
            p->cumulative.push_back(p->length);
            p->length += hostgeom::arcLengthOfMoved(p->moved, s.u0, s.u1);
        }
        pieces_ = std::move(p);
    }
    return *pieces_;
}

void AcDbSpline::Data::derive(bool keepPieces)
{
    if (!keepPieces) {
        {
            const std::lock_guard<std::mutex> guard(piecesMutex_);
            pieces_.reset();
        }
        path.clear();
    }
    // A null spline gets no further than this zero, so its ends, planarity and plane are not
    // computed and null has to be tested before they are read.
    magnitude = 0.0;
    if (null)
        return;
    startPoint = hostgeom::evalPoint(curve, curve.start());
    endPoint = hostgeom::evalPoint(curve, curve.end());
    // The planarity of the control points, which bound the curve.
    const int n = curve.numControlPoints();
    std::vector<AcGePoint3d> points(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points[i] = curve.controlPoint(i);
    double mag = 0.0;
    for (const AcGePoint3d& p : points)
        mag = std::max(mag, hostcurve::magnitude(p));
    magnitude = mag;
    const double tol = hostcurve::pointTolerance(mag);
    // Closure is measured here; the closed flag passed to the constructor plays no part in it.
    closedGeometry = startPoint.distanceTo(endPoint) <= tol;
    const AcGePoint3d p0 = points[0];
    // The control point farthest from the first gives the longest base for a direction. The last
    // one would not do, as it may coincide with the first on a closed spline.
    AcGePoint3d far = p0;
    double farDistance = 0.0; // far.distanceTo(p0)
    for (int i = 1; i < n; ++i) {
        const double distance = points[i].distanceTo(p0);
        if (distance > farDistance) {
            far = points[i];
            farDistance = distance;
        }
    }
    lineStart = startPoint;
    lineEnd = endPoint;
    planeOrigin = p0;
    const AcGeVector3d d = far - p0;
    if (!(d.length() > tol)) {
        planarity = AcDb::kLinear; // all control points at one point
        planeNormal = AcGeVector3d::kZAxis;
        return;
    }
    const AcGeVector3d dir = d / d.length();
    AcGeVector3d bestOff;
    for (int i = 0; i < n; ++i) {
        // Taking away the part along dir leaves the offset square to it: with p0 at the origin,
        // dir (1,0,0) and a point (4,3,0), the offset is (0,3,0). The largest offset fixes the
        // plane best and also shows whether the points are all on one line.
        const AcGeVector3d v = points[i] - p0;
        const AcGeVector3d off = v - dir * v.dotProduct(dir);
        if (off.length() > bestOff.length())
            bestOff = off;
    }
    if (!(bestOff.length() > tol)) {
        planarity = AcDb::kLinear;
        // The line is given by two control points more than tol apart, because the curve's own
        // ends can coincide when it runs out and back.
        lineStart = p0;
        lineEnd = far;
        planeNormal = dir.perpVector();
        return;
    }
    // Both vectors have length, being past the tests above, and are square to each other, so the
    // cross product is not zero. For dir (1,0,0) and bestOff (0,-3,0) it normalizes to (0,0,-1),
    // which the next test turns to (0,0,1).
    AcGeVector3d normal = hostcurve::snapToAxis(dir.crossProduct(bestOff).normal());
    // One orientation for one plane: the normal leans to +Z (then +Y, +X).
    if (normal.z < 0.0 || (normal.z == 0.0 && (normal.y < 0.0 || (normal.y == 0.0 && normal.x < 0.0))))
        normal = -normal;
    planeNormal = normal;
    // Planar until one control point is out by more than tol. The origin and normal stay set for a
    // non-planar spline too, so they must be read together with planarity.
    planarity = AcDb::kPlanar;
    for (const AcGePoint3d& p : points)
        if (std::fabs((p - p0).dotProduct(normal)) > tol) {
            planarity = AcDb::kNonPlanar;
            break;
        }
}

AcDbSpline::AcDbSpline() : data_(std::make_unique<Data>()) {}

AcDbSpline::AcDbSpline(const AcGePoint3dArray& fitPoints, const AcGeVector3d& startTangent,
                       const AcGeVector3d& endTangent, int order, double fitTolerance)
    : data_(std::make_unique<Data>())
{
    Data& d = *data_;
    d.fromFit = true;
    d.fitPoints.assign(fitPoints.begin(), fitPoints.end());
    d.startTangent = startTangent;
    d.endTangent = endTangent;
    d.order = order;
    d.fitTolerance = fitTolerance;
    // Non-finite input makes ok false, and the && further down then skips the interpolation. The
    // result is a null spline and no error, so the caller has to ask isNull().
    bool ok = finiteVec(startTangent) && finiteVec(endTangent) && std::isfinite(fitTolerance);
    for (const AcGePoint3d& p : d.fitPoints)
        ok = ok && hostcurve::finite(p);
    d.null = !(ok && hostgeom::interpolateCubic(d.fitPoints, startTangent, endTangent, d.curve));
    d.derive();
}

AcDbSpline::AcDbSpline(int degree, Adesk::Boolean rational, Adesk::Boolean closed, Adesk::Boolean periodic,
                       const AcGePoint3dArray& controlPoints, const AcGeDoubleArray& knots,
                       const AcGeDoubleArray& weights, double controlPtTol, double knotTol)
    : data_(std::make_unique<Data>())
{
    Data& d = *data_;
    // Of the three flags only rational affects the curve, by deciding whether the weights are
    // passed on; closed and periodic are just kept.
    d.rationalFlag = rational;
    d.closedFlag = closed;
    d.periodicFlag = periodic;
    d.controlPtTol = controlPtTol;
    d.knotTol = knotTol;
    // Weights count only for a rational spline.
    const AcGeDoubleArray none;
    d.null = !hostgeom::makeNurbs(degree, controlPoints, knots, rational ? weights : none, d.curve);
    d.derive();
}

AcDbSpline::~AcDbSpline() = default;

Adesk::Boolean AcDbSpline::isNull() const
{
    assertReadEnabled();
    return data_->null;
}

Adesk::Boolean AcDbSpline::hasFitData() const
{
    assertReadEnabled();
    return data_->fromFit && !data_->null;
}

Acad::ErrorStatus AcDbSpline::getFitData(AcGePoint3dArray& fitPoints, int& degree, double& fitTolerance,
                                         Adesk::Boolean& tangentsExist, AcGeVector3d& startTangent,
                                         AcGeVector3d& endTangent) const
{
    assertReadEnabled();
    const Data& d = *data_;
    if (!d.fromFit || d.null)
        return Acad::eNotApplicable;
    fitPoints.removeAll();
    for (const AcGePoint3d& p : d.fitPoints)
        fitPoints.append(p);
    degree = 3;
    fitTolerance = d.fitTolerance;
    // A zero vector counts as no tangent, and one non-zero tangent is enough: start (1,0,0) with a
    // zero end reports true.
    tangentsExist = d.startTangent.lengthSqrd() > 0.0 || d.endTangent.lengthSqrd() > 0.0;
    startTangent = d.startTangent;
    endTangent = d.endTangent;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getNurbsData(int& degree, Adesk::Boolean& rational, Adesk::Boolean& closed,
                                           Adesk::Boolean& periodic, AcGePoint3dArray& controlPoints,
                                           AcGeDoubleArray& knots, AcGeDoubleArray& weights, double& controlPtTol,
                                           double& knotTol) const
{
    assertReadEnabled();
    const Data& d = *data_;
    if (d.null)
        return Acad::eDegenerateGeometry;
    degree = d.curve.degree;
    rational = d.curve.isRational();
    // Closure is the measured one and can differ from the flag passed in, whereas periodic comes
    // back as given. Weights stay empty for a non-rational curve, so their count is either zero or
    // that of the control points.
    closed = d.closedGeometry;
    periodic = d.periodicFlag;
    controlPoints.removeAll();
    weights.removeAll();
    for (int i = 0; i < d.curve.numControlPoints(); ++i) {
        controlPoints.append(d.curve.controlPoint(i));
        if (rational)
            weights.append(d.curve.weight(i));
    }
    knots.removeAll();
    for (double k : d.curve.knots)
        knots.append(k);
    controlPtTol = d.controlPtTol;
    knotTol = d.knotTol;
    return Acad::eOk;
}

int AcDbSpline::degree() const
{
    assertReadEnabled();
    return data_->null ? 0 : data_->curve.degree;
}

Adesk::Boolean AcDbSpline::isRational() const
{
    assertReadEnabled();
    return !data_->null && data_->curve.isRational();
}

int AcDbSpline::numControlPoints() const
{
    assertReadEnabled();
    return data_->null ? 0 : data_->curve.numControlPoints();
}

int AcDbSpline::numFitPoints() const
{
    assertReadEnabled();
    return data_->fromFit ? static_cast<int>(data_->fitPoints.size()) : 0;
}

const char* AcDbSpline::fitDataProblem(const AcGePoint3dArray& fitPoints, double fitTolerance,
                                       const AcGeVector3d& startTangent, const AcGeVector3d& endTangent)
{
    if (!finiteVec(startTangent) || !finiteVec(endTangent) || !std::isfinite(fitTolerance))
        return "the tangents and the fit tolerance must be finite";
    return hostgeom::fitPointsProblem(std::vector<AcGePoint3d>(fitPoints.begin(), fitPoints.end()));
}

const char* AcDbSpline::nurbsDataProblem(int degree, Adesk::Boolean rational, const AcGePoint3dArray& controlPoints,
                                         const AcGeDoubleArray& knots, const AcGeDoubleArray& weights)
{
    // The same rule as in the constructor: the weights of a non-rational spline are left out, so
    // they cannot cause a refusal.
    const AcGeDoubleArray none;
    return hostgeom::nurbsDataProblem(degree, controlPoints, knots, rational ? weights : none);
}

// The setters make the new spline as the constructors do and take its data
// only when it is a curve.
Acad::ErrorStatus AcDbSpline::setFitData(const AcGePoint3dArray& fitPoints, int degree, double fitTolerance,
                                         const AcGeVector3d& startTangent, const AcGeVector3d& endTangent)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (fitDataProblem(fitPoints, fitTolerance, startTangent, endTangent))
        return Acad::eInvalidInput;
    // The constructor takes an order, one more than the degree: degree 3 becomes order 4.
    AcDbSpline made(fitPoints, startTangent, endTangent, degree + 1, fitTolerance);
    if (made.data_->null)
        return Acad::eDegenerateGeometry;
    // The swap moves curve, derived values and mutex as one. The old record goes with made at the
    // end of the scope, so a reference got earlier from pieces() must not be used after this.
    std::swap(data_, made.data_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::setNurbsData(int degree, Adesk::Boolean rational, Adesk::Boolean closed,
                                           Adesk::Boolean periodic, const AcGePoint3dArray& controlPoints,
                                           const AcGeDoubleArray& knots, const AcGeDoubleArray& weights,
                                           double controlPtTol, double knotTol)
{
    const Acad::ErrorStatus es = assertWriteEnabled();
    if (es != Acad::eOk)
        return es;
    if (nurbsDataProblem(degree, rational, controlPoints, knots, weights))
        return Acad::eInvalidInput;
    AcDbSpline made(degree, rational, closed, periodic, controlPoints, knots, weights, controlPtTol, knotTol);
    if (made.data_->null)
        return Acad::eDegenerateGeometry;
    // The new record has fromFit false, so earlier fit data is gone and hasFitData() turns false.
    std::swap(data_, made.data_);
    return Acad::eOk;
}

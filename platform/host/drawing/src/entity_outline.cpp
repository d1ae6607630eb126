// Sampling entities into polylines for pictures. Arcs of polylines follow
// from their bulges: a bulge b between two vertices is tan(sweep / 4), the
// sweep counter-clockwise for b > 0 seen from the polyline's normal.
#include "entity_outline.h"

#include <algorithm>
#include <cmath>

#include "host/db_curves.h"

namespace drawing {
namespace {

// Turns an entity into lists of world points to be joined by straight strokes. EntityOutline picks
// a branch by the entity's runtime class, gets a run of points there or from a helper, and at the
// end drops runs too short to draw. Circular arcs and plane polylines are worked out in plane
// coordinates and lifted into space through a Frame, while ellipses and splines yield world points
// directly. The helpers keep no state between calls.
constexpr double kPi = 3.14159265358979323846;
constexpr double kFullTurn = 2.0 * kPi;

using Run = std::vector<AcGePoint3d>;

// The entity's own coordinate system: the arbitrary-axis rule of its normal,
// as the host's planes give it.
struct Frame {
    AcGePoint3d origin;
    AcGeVector3d x, y, z;
    AcGePoint3d at(double u, double v, double w = 0.0) const { return origin + x * u + y * v + z * w; }
};

// The plane is laid through the world origin because just its axes are wanted; planeOrigin is
// thrown away. Polylines pass the world origin and put their elevation in w, arcs pass their
// centre and leave w at 0.
Frame FrameOf(const AcGePoint3d& origin, const AcGeVector3d& normal)
{
    const AcGePlane plane(AcGePoint3d::kOrigin, normal);
    Frame frame;
    AcGePoint3d planeOrigin;
    plane.getCoordSystem(planeOrigin, frame.x, frame.y);
    frame.z = plane.normal();
    frame.origin = origin;
    return frame;
}

// A full turn gives ceil(6.2832 / 0.035) = 180 steps. The floor of 2 keeps a middle point in even
// the shortest arc, and abs lets clockwise sweeps, which are negative, count the same.
int StepsForSweep(double sweep) { return std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / kOutlineArcStep))); }

// Points of a circular arc in frame coordinates, from angle start through sweep.
void AppendArc(Run& run, const Frame& frame, double cx, double cy, double radius, double start, double sweep,
               double w, bool skipFirst)
{
    const int steps = StepsForSweep(sweep);
    // With skipFirst the arc's start is left out, since the segment before it has already put that
    // vertex in the run. The loop includes i == steps, so n steps give n + 1 points, or n when the
    // first is skipped.
    for (int i = skipFirst ? 1 : 0; i <= steps; ++i) {
        const double a = start + sweep * i / steps;
        run.push_back(frame.at(cx + radius * std::cos(a), cy + radius * std::sin(a), w));
    }
}

struct PlaneVertex {
    double x, y, bulge;
};

// A polyline segment from a to b with a's bulge, in frame coordinates at height w.
void AppendSegment(Run& run, const Frame& frame, const PlaneVertex& a, const PlaneVertex& b, double w)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Both cases must leave before the arc formulas: a zero bulge would divide by zero in k, and
    // two equal vertices have no chord to place a centre on.
    if (a.bulge == 0.0 || (dx == 0.0 && dy == 0.0)) { // exact: a straight segment as stored
        run.push_back(frame.at(b.x, b.y, w));
        return;
    }
    // The centre lies off the chord's midpoint, to the chord's left, by
    // chord * (1 - b^2) / (4 b).
    const double k = (1.0 - a.bulge * a.bulge) / (4.0 * a.bulge);
    // For a = (0,0), b = (2,0) and bulge 1, k is 0, the centre (1,0) and the radius 1; the arc
    // starts at angle pi and sweeps pi, passing through (1,-1). A negative bulge turns the sign of
    // k and of the sweep, so centre and direction both swap sides.
    const double cx = (a.x + b.x) / 2.0 - dy * k;
    const double cy = (a.y + b.y) / 2.0 + dx * k;
    const double radius = std::hypot(a.x - cx, a.y - cy);
    const double start = std::atan2(a.y - cy, a.x - cx);
    AppendArc(run, frame, cx, cy, radius, start, 4.0 * std::atan(a.bulge), w, /*skipFirst=*/true);
}

Run PolylineRun(const std::vector<PlaneVertex>& vertices, bool closed, const Frame& frame, double w)
{
    Run run;
    if (vertices.empty())
        return run;
    // Each segment adds its points without its start, so the first vertex is put in by hand here.
    run.push_back(frame.at(vertices[0].x, vertices[0].y, w));
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i)
        AppendSegment(run, frame, vertices[i], vertices[i + 1], w);
    // The closing segment uses the last vertex's bulge, which an open polyline ignores. A single
    // vertex gets no closing segment and leaves a run of one point, which EntityOutline drops.
    if (closed && vertices.size() > 1)
        AppendSegment(run, frame, vertices.back(), vertices.front(), w);
    return run;
}

Run LwPolylineRun(const AcDbPolyline& polyline)
{
    std::vector<PlaneVertex> vertices;
    for (unsigned int i = 0; i < polyline.numVerts(); ++i) {
        AcGePoint2d p;
        double bulge = 0.0;
        polyline.getPointAt(i, p);
        polyline.getBulgeAt(i, bulge);
        vertices.push_back({p.x, p.y, bulge});
    }
    return PolylineRun(vertices, polyline.isClosed(), FrameOf(AcGePoint3d::kOrigin, polyline.normal()),
                       polyline.elevation());
}

Run Polyline2dRun(const AcDb2dPolyline& polyline)
{
    // A spline-fit polyline shows the curve through its spline-fit vertices;
    // its control vertices are only the frame of that curve, drawn when it
    // has nothing else.
    std::vector<PlaneVertex> shown, frame;
    std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
    for (; it && !it->done(); it->step()) {
        AcDb2dVertex* vertex = nullptr;
        if (polyline.openVertex(vertex, it->objectId(), AcDb::kForRead) != Acad::eOk)
            continue;
        // The vertex's own z is not used; the height of the whole run comes from the polyline's
        // elevation.
        const PlaneVertex v{vertex->position().x, vertex->position().y, vertex->bulge()};
        (vertex->vertexType() == AcDb::k2dSplineCtlVertex ? frame : shown).push_back(v);
        vertex->close();
    }
    return PolylineRun(shown.empty() ? frame : shown, polyline.isClosed(),
                       FrameOf(AcGePoint3d::kOrigin, polyline.normal()), polyline.elevation());
}

Run ArcRun(const AcGePoint3d& center, const AcGeVector3d& normal, double radius, double start, double end)
{
    // An arc from 270 to 90 degrees becomes 270 to 450, a sweep of 180. Equal angles become a full
    // turn, not an empty arc.
    while (end <= start)
        end += kFullTurn;
    Run run;
    AppendArc(run, FrameOf(center, normal), 0.0, 0.0, radius, start, end - start, 0.0, /*skipFirst=*/false);
    return run;
}

Run EllipseRun(const AcDbEllipse& ellipse)
{
    const AcGeVector3d major = ellipse.majorAxis();
    // The normal is made a unit vector so that the cross product keeps the major axis's length:
    // major (4,0,0), normal z and ratio 0.5 give minor (0,2,0).
    const AcGeVector3d minor = ellipse.normal().normal().crossProduct(major) * ellipse.radiusRatio();
    double start = ellipse.startAngle(), end = ellipse.endAngle();
    while (end <= start)
        end += kFullTurn;
    const int steps = StepsForSweep(end - start);
    Run run;
    for (int i = 0; i <= steps; ++i) {
        // t is the ellipse's parameter, not the angle seen from the centre: with radii 4 and 2, t
        // = 45 degrees gives (2.83, 1.41), which is seen at about 27 degrees.
        const double t = start + (end - start) * i / steps;
        run.push_back(ellipse.center() + major * std::cos(t) + minor * std::sin(t));
    }
    return run;
}

Run SplineRun(const AcDbSpline& spline)
{
    Run run;
    double start = 0.0, end = 0.0;
    if (spline.isNull() || spline.getStartParam(start) != Acad::eOk || spline.getEndParam(end) != Acad::eOk)
        return run;
    const int points = std::max(spline.numControlPoints(), spline.numFitPoints());
    // 2 points ask for 48 steps and get 64, 10 points get 240, and 200 points ask for 4800 and are
    // held to 4000.
    const int steps = std::clamp(points * kOutlineSplineStepsPerPoint, kOutlineSplineFewestSteps, kOutlineSplineMostSteps);
    for (int i = 0; i <= steps; ++i) {
        AcGePoint3d p;
        // A parameter that cannot be evaluated is left out, so its neighbours are joined by a
        // straight stroke.
        if (spline.getPointAtParam(start + (end - start) * i / steps, p) == Acad::eOk)
            run.push_back(p);
    }
    return run;
}

} // namespace

std::vector<std::vector<AcGePoint3d>> EntityOutline(const AcDbEntity& entity)
{
    std::vector<Run> runs;
    if (entity.isKindOf(AcDbLine::desc())) {
        const auto& line = static_cast<const AcDbLine&>(entity);
        runs.push_back({line.startPoint(), line.endPoint()});
    } else if (entity.isKindOf(AcDbArc::desc())) {
        const auto& arc = static_cast<const AcDbArc&>(entity);
        runs.push_back(ArcRun(arc.center(), arc.normal(), arc.radius(), arc.startAngle(), arc.endAngle()));
    } else if (entity.isKindOf(AcDbCircle::desc())) {
        const auto& circle = static_cast<const AcDbCircle&>(entity);
        runs.push_back(ArcRun(circle.center(), circle.normal(), circle.radius(), 0.0, kFullTurn));
    } else if (entity.isKindOf(AcDbPolyline::desc())) {
        runs.push_back(LwPolylineRun(static_cast<const AcDbPolyline&>(entity)));
    } else if (entity.isKindOf(AcDb2dPolyline::desc())) {
        runs.push_back(Polyline2dRun(static_cast<const AcDb2dPolyline&>(entity)));
    } else if (entity.isKindOf(AcDb3dPolyline::desc())) {
        const auto& polyline = static_cast<const AcDb3dPolyline&>(entity);
        Run run(polyline.vertices().begin(), polyline.vertices().end());
        // A 3D polyline has no bulges here, so closing it just repeats the first point: 3 vertices
        // give 4 points.
        if (polyline.isClosed() && run.size() > 1)
            run.push_back(run.front());
        runs.push_back(std::move(run));
    } else if (entity.isKindOf(AcDbSpline::desc())) {
        runs.push_back(SplineRun(static_cast<const AcDbSpline&>(entity)));
    } else if (entity.isKindOf(AcDbEllipse::desc())) {
        runs.push_back(EllipseRun(static_cast<const AcDbEllipse&>(entity)));
    }
    // A stroke needs two points, so this clears away empty polylines, single vertices and splines
    // that gave no points; callers can rely on at least 2 points in each run.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run& r) { return r.size() < 2; }), runs.end());
    return runs;
}

} // namespace drawing

// OpenCASCADE's side of the drawing benchmark: each curve as 2D curves
// (a polyline as its segments and arcs, a spline as one B-spline), their
// boxes made once outside the timed region; the timed part pairs the curves
// whose boxes meet (a sweep along x), intersects their parts with
// Geom2dAPI_InterCurveCurve and counts the pieces.
#include <algorithm>
#include <cmath>
#include <vector>

#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>

#include "drawings.h"

namespace benchdrawing {

namespace {

// MakeOcctDrawing converts each curve into one or more parts with boxes and sorts the curve
// indices by the boxes' left sides. OcctPieces depends on that order to end its inner scan early;
// it gathers the distinct meeting points of each curve and turns their number into pieces. It only
// reads the drawing, so one conversion can serve repeated counts until FreeOcctDrawing releases
// it.
constexpr double kInterTol = 1e-10;
// Points closer than this are one meeting point (coordinates below 1100).
constexpr double kSamePoint = 1e-8;
// An intersection segment up to this long is a crossing, not an overlap.
constexpr double kShortSegment = 1e-6;

struct Part {
    Handle(Geom2d_Curve) curve;
    Bnd_Box2d box;
};

// The box encloses the boxes of all parts. The start and end are set for open curves only and must
// not be read when closed is true.
struct OcctCurve {
    std::vector<Part> parts;
    Bnd_Box2d box;
    bool closed = false;
    gp_Pnt2d start, end;
};

Handle(Geom2d_Curve) Segment(const gp_Pnt2d& p0, const gp_Pnt2d& p1)
{
    Handle(Geom2d_Line) l = new Geom2d_Line(p0, gp_Dir2d(p1.X() - p0.X(), p1.Y() - p0.Y()));
    return new Geom2d_TrimmedCurve(l, 0.0, p0.Distance(p1));
}

// The arc from angle a0 through a signed sweep, as a counter-clockwise trim.
Handle(Geom2d_Curve) Arc(double cx, double cy, double r, double a0, double sweep)
{
    Handle(Geom2d_Circle) c = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r);
    // A trim runs counter-clockwise, so a negative sweep starts from its far end: a0 = 90 degrees
    // with a sweep of -90 becomes 0 to 90. The points are the same but the direction is reversed.
    const double from = sweep >= 0.0 ? a0 : a0 + sweep;
    return new Geom2d_TrimmedCurve(c, from, from + std::fabs(sweep));
}

// The bulge is the tangent of a quarter of the sweep, and only that of the first vertex counts.
// For a chord of 10 from (0, 0) to (10, 0) and bulge 0.5, the sweep is about 106.3 degrees, the
// offset 3.75, the centre (5, 3.75) and the radius 6.25. A negative bulge turns the signs of
// offset and sweep, which puts the centre on the other side.
Handle(Geom2d_Curve) BulgeSegment(const Vertex& a, const Vertex& b)
{
    const gp_Pnt2d p0(a.x, a.y), p1(b.x, b.y);
    const double chord = p0.Distance(p1);
    // Straight segments must leave here, because the formulas below divide by the bulge.
    if (a.bulge == 0.0)
        return Segment(p0, p1);
    const double sweep = 4.0 * std::atan(a.bulge);
    const double dx = (b.x - a.x) / chord, dy = (b.y - a.y) / chord;
    const double offset = chord * 0.25 * (1.0 - a.bulge * a.bulge) / a.bulge;
    const double cx = 0.5 * (a.x + b.x) - dy * offset, cy = 0.5 * (a.y + b.y) + dx * offset;
    const double r = chord * 0.25 * (1.0 + a.bulge * a.bulge) / std::fabs(a.bulge);
    return Arc(cx, cy, r, std::atan2(a.y - cy, a.x - cx), sweep);
}

Handle(Geom2d_Curve) CubicSpline(const std::vector<Vertex>& pts)
{
    // Needs at least 4 points. Eight give 5 spans: knots 0 to 5 with multiplicities 4, 1, 1, 1, 1,
    // 4, whose sum 12 is points + degree + 1.
    const int n = static_cast<int>(pts.size()), degree = 3, spans = n - degree;
    TColgp_Array1OfPnt2d poles(1, n);
    for (int i = 0; i < n; ++i)
        poles.SetValue(i + 1, gp_Pnt2d(pts[i].x, pts[i].y));
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i <= spans; ++i) {
        knots.SetValue(i + 1, double(i));
        mults.SetValue(i + 1, (i == 0 || i == spans) ? degree + 1 : 1);
    }
    return new Geom2d_BSplineCurve(poles, knots, mults, degree);
}

void AddPart(OcctCurve& c, const Handle(Geom2d_Curve)& curve)
{
    Part p;
    p.curve = curve;
    // The box is widened by the intersection tolerance, so that curves which just touch are not
    // parted by rounding.
    BndLib_Add2dCurve::Add(curve, kInterTol, p.box);
    c.box.Add(p.box);
    c.parts.push_back(p);
}

OcctCurve Convert(const Curve& c)
{
    OcctCurve o;
    switch (c.kind) {
    case Curve::kLine:
        AddPart(o, Segment({c.points[0].x, c.points[0].y}, {c.points[1].x, c.points[1].y}));
        break;
    case Curve::kArc:
        AddPart(o, Arc(c.cx, c.cy, c.r, c.a0, c.a1 - c.a0));
        break;
    case Curve::kCircle:
        AddPart(o, new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(c.cx, c.cy), gp_Dir2d(1, 0)), c.r));
        o.closed = true;
        break;
    case Curve::kPolyline:
        // Needs two vertices or more; with fewer there would be no part for front() and back()
        // below.
        for (size_t i = 0; i + 1 < c.points.size(); ++i)
            AddPart(o, BulgeSegment(c.points[i], c.points[i + 1]));
        break;
    case Curve::kSpline:
        AddPart(o, CubicSpline(c.points));
        break;
    }
    if (!o.closed) {
        o.start = o.parts.front().curve->Value(o.parts.front().curve->FirstParameter());
        o.end = o.parts.back().curve->Value(o.parts.back().curve->LastParameter());
        // A part of negative bulge is stored reversed, so its first parameter can be the wrong
        // end. The vertices give the true ends; only an arc keeps the values computed from its
        // curve.
        if (c.kind == Curve::kLine || c.kind == Curve::kPolyline || c.kind == Curve::kSpline) {
            o.start = gp_Pnt2d(c.points.front().x, c.points.front().y);
            o.end = gp_Pnt2d(c.points.back().x, c.points.back().y);
        }
    }
    return o;
}

// Keeps the first of any points that nearly coincide. A crossing at a polyline's vertex can be
// found on both neighbouring segments and would otherwise count as two cuts.
void AddPoint(std::vector<gp_Pnt2d>& points, const gp_Pnt2d& p)
{
    for (const gp_Pnt2d& q : points)
        if (q.Distance(p) <= kSamePoint)
            return;
    points.push_back(p);
}

} // namespace

struct OcctDrawing {
    std::vector<OcctCurve> curves;
    std::vector<size_t> byX; // curves in the order of their boxes' left sides
};

OcctDrawing* MakeOcctDrawing(const Drawing& d)
{
    auto* o = new OcctDrawing;
    for (const Curve& c : d)
        o->curves.push_back(Convert(c));
    o->byX.resize(o->curves.size());
    for (size_t i = 0; i < o->byX.size(); ++i)
        o->byX[i] = i;
    auto left = [&](size_t i) {
        double x0, y0, x1, y1;
        // These bounds include the box's gap, as do those OcctPieces reads, so the sort and the
        // sweep agree.
        o->curves[i].box.Get(x0, y0, x1, y1);
        return x0;
    };
    std::sort(o->byX.begin(), o->byX.end(), [&](size_t a, size_t b) { return left(a) < left(b); });
    return o;
}

// The delete belongs here, where the type is complete; the header only declares it.
void FreeOcctDrawing(OcctDrawing* d) { delete d; }

size_t OcctPieces(const OcctDrawing& d)
{
    // Indexed like d.curves, not like byX.
    std::vector<std::vector<gp_Pnt2d>> points(d.curves.size());
    Geom2dAPI_InterCurveCurve inter;
    for (size_t k = 0; k < d.byX.size(); ++k) {
        const size_t i = d.byX[k];
        double ix0, iy0, ix1, iy1;
        d.curves[i].box.Get(ix0, iy0, ix1, iy1);
        // Starting after k takes each pair once and never a curve with itself, so a polyline's own
        // crossings add no cuts.
        for (size_t m = k + 1; m < d.byX.size(); ++m) {
            const size_t j = d.byX[m];
            double jx0, jy0, jx1, jy1;
            d.curves[j].box.Get(jx0, jy0, jx1, jy1);
            // Left sides ascend along byX, so every later box starts even further right. If box i
            // ends at 120 and this one starts at 125, none of the rest can reach it.
            if (jx0 > ix1)
                break;
            if (jy0 > iy1 || iy0 > jy1)
                continue;
            for (const Part& pa : d.curves[i].parts)
                for (const Part& pb : d.curves[j].parts) {
                    if (pa.box.IsOut(pb.box))
                        continue;
                    inter.Init(pa.curve, pb.curve, kInterTol);
                    for (int n = 1; n <= inter.NbPoints(); ++n) {
                        // The crossing cuts both curves, so each gets the point. OpenCASCADE
                        // counts its points and segments from 1.
                        AddPoint(points[i], inter.Point(n));
                        AddPoint(points[j], inter.Point(n));
                    }
                    // Overlaps come as segments, whose ends are meeting
                    // points; so do some transversal crossings of arcs, as
                    // segments a few 1e-9 long, which are one point.
                    for (int n = 1; n <= inter.NbSegments(); ++n) {
                        const IntRes2d_IntersectionSegment& s = inter.Intersector().Segment(n);
                        if (s.HasFirstPoint() && s.HasLastPoint() &&
                            s.FirstPoint().Value().Distance(s.LastPoint().Value()) <= kShortSegment) {
                            // One midpoint stands for both ends. Ends 5e-8 apart would get past
                            // the 1e-8 merging in AddPoint and count as two cuts.
                            const gp_Pnt2d mid = s.FirstPoint().Value().Translated(
                                0.5 * gp_Vec2d(s.FirstPoint().Value(), s.LastPoint().Value()));
                            AddPoint(points[i], mid);
                            AddPoint(points[j], mid);
                            continue;
                        }
                        for (const bool first : {true, false}) {
                            // A segment may lack either end; only those it has are added.
                            if (first ? !s.HasFirstPoint() : !s.HasLastPoint())
                                continue;
                            const gp_Pnt2d p = first ? s.FirstPoint().Value() : s.LastPoint().Value();
                            AddPoint(points[i], p);
                            AddPoint(points[j], p);
                        }
                    }
                }
        }
    }
    size_t pieces = 0;
    for (size_t i = 0; i < d.curves.size(); ++i) {
        const OcctCurve& c = d.curves[i];
        size_t cuts = 0;
        // A meeting at an open curve's own end cuts nothing off.
        for (const gp_Pnt2d& p : points[i])
            if (c.closed || (p.Distance(c.start) > kSamePoint && p.Distance(c.end) > kSamePoint))
                ++cuts;
        // One cut opens a circle but leaves it whole, so 0 and 1 cuts both give one piece, and 3
        // give three. An open curve with 3 cuts gives four.
        if (c.closed)
            pieces += cuts >= 2 ? cuts : 1;
        else
            pieces += cuts + 1;
    }
    return pieces;
}

} // namespace benchdrawing

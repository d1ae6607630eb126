// The kernel's planar curves: a curve projected into the 2D coordinates of a
// plane is a path of elements (straight segments, circular arcs and rational
// Bezier pieces), each with a local parameter running from 0 to 1. A path
// parameter is the element's index plus that local parameter.
//
// Intersections of two paths are analytic between segments and arcs and by
// subdivision with Newton refinement wherever a Bezier piece takes part.
// Where two elements share an end point exactly, that exact point is output;
// a computed point within the tolerance of an element's end is replaced by
// that end. Overlapping stretches are reported by their end points only: a
// stretch ends where either curve leaves the other or turns back over it.
//
// Not here: 3D, entities, parameters of the host's curves (the entities map
// their parameters onto path parameters).
#pragma once

#include <vector>

#include "geometry/vec2.h"

namespace hostgeom {

// A homogeneous 2D control point: (w x, w y, w).
struct H3 {
    double x = 0.0, y = 0.0, w = 1.0;
};

struct Element {
    enum Kind { kSegment, kArc, kBezier };
    Kind kind = kSegment;
    // The exact end points (for a whole circle both are the point at angle a0).
    V2 a, b;
    // Arcs: centre, radius, start angle and signed sweep (negative runs
    // clockwise); local t is at the angle a0 + t * sweep. full: a whole
    // circle, which has no end points.
    V2 c;
    double r = 0.0, a0 = 0.0, sweep = 0.0;
    bool full = false;
    // Bezier pieces: homogeneous control points (positive weights).
    std::vector<H3> cp;
    // Conservative bounding box of the whole element.
    Box2 box;
};

struct Path {
    std::vector<Element> elements;
    bool closed = false;
    Box2 box;
    void add(Element e);
};

Element makeSegment(V2 a, V2 b);
// The arc from angle a0 through the signed sweep; whole circles have |sweep| = 2 pi.
Element makeArc(V2 center, double radius, double a0, double sweep, bool full);
// The arc from a to b with the polyline bulge (tan of a quarter of the signed
// included angle); a straight segment when the bulge is negligible.
Element makeBulgeSegment(V2 a, V2 b, double bulge);
Element makeBezier(std::vector<H3> cp);

// Evaluation at a local parameter.
V2 pointAt(const Element& e, double t);
V2 derivAt(const Element& e, double t);
// Both at once: what pointAt and derivAt give, to the bit, with one
// evaluation of a Bezier piece and one angle of an arc.
void pointAndDerivAt(const Element& e, double t, V2& point, V2& deriv);
// A conservative box of the element between two local parameters.
Box2 boxOf(const Element& e, double t0, double t1);
// Length of a segment or an arc (Bezier pieces are measured by their spline).
double elementLength(const Element& e);

// The nearest point of the element to p: its local parameter and distance.
struct Projection {
    double t = 0.0;
    double distance = 0.0;
};
Projection project(const Element& e, V2 p);

struct Hit {
    V2 p;
    double ta = 0.0; // path (or local) parameter on the first operand
    double tb = 0.0; // on the second
};

// A stretch that two curves share, by its two ends: (ta0, tb0) is one end
// and (ta1, tb1) the other, as parameters of the first and the second
// operand, with ta0 <= ta1; tb runs either way (the second operand may run
// against the first).
struct Overlap {
    double ta0 = 0.0, ta1 = 0.0;
    double tb0 = 0.0, tb1 = 0.0;
};

// Where two elements meet, in local parameters; tol is the point tolerance.
void intersectElements(const Element& a, const Element& b, double tol, std::vector<Hit>& hits,
                       std::vector<Overlap>& overlaps);

// Where two straight segments meet: 0, 1 or 2 points (2 only for a collinear
// overlap, whose end points they are, with overlap set). No allocation: this
// is the hot path of breaking many lines.
struct SegmentHits {
    int count = 0;
    bool overlap = false;
    V2 p[2];
    double ta[2] = {0.0, 0.0};
    double tb[2] = {0.0, 0.0};
};
void intersectSegments(V2 a, V2 b, V2 c, V2 d, double tol, SegmentHits& out);

// Where two paths meet, sorted along the first path, each meeting point once.
void intersectPaths(const Path& a, const Path& b, double tol, std::vector<Hit>& hits);

// The point tolerance for geometry of the given coordinate magnitude.
double pointTolerance(double equalPoint, double magnitude);

} // namespace hostgeom

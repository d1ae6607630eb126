// Analytic intersections of straight segments and circular arcs, with the
// degenerate cases handled on purpose: tangency gives one point, a point
// within the tolerance of an end gives that end, collinear segments and
// coincident arcs give the ends of their shared stretch and nothing else,
// the stretch itself by its ends on both.
// Bezier pieces go to bezier_intersect.cpp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/element_collect.h"
#include "geometry/path.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// One or two Newton steps on the two curves' implicit equations (signed
// distance from a line, distance from a circle minus its radius), which
// removes the cancellation of the closed formulas where a radius is large
// beside the distances. Skipped where the curves are nearly tangent, where
// the system is singular and the closed formula is the better answer.
struct Implicit {
    bool circle;
    V2 c;      // circle centre, or a point of the line
    V2 dir;    // the line's unit direction
    double r;  // circle radius
    double value(V2 p, V2& grad) const
    {
        if (!circle) {
            grad = V2{-dir.y, dir.x};
            return cross(dir, p - c);
        }
        const V2 v = p - c;
        const double len = norm(v);
        grad = len > 0.0 ? v * (1.0 / len) : V2{0.0, 0.0};
        return len - r;
    }
};

V2 polish(V2 p, const Implicit& f, const Implicit& g)
{
    constexpr int kSteps = 2;
    for (int i = 0; i < kSteps; ++i) {
        V2 gf, gg;
        const double vf = f.value(p, gf), vg = g.value(p, gg);
        const double det = cross(gf, gg);
        if (!(std::fabs(det) > HostTol::kNewtonParallelSine))
            return p;
        // Solve [gf; gg] d = -[vf; vg].
        const V2 d{(-vf * gg.y + vg * gf.y) / det, (-vg * gf.x + vf * gg.x) / det};
        p = p + d;
    }
    return p;
}

// Degenerate segment (a point) against a segment.
void pointOnSegment(V2 p, V2 c, V2 d, double tol, bool pointIsFirst, SegmentHits& out)
{
    const V2 s = d - c;
    const double ss = dot(s, s);
    double u = ss > 0.0 ? std::clamp(dot(p - c, s) / ss, 0.0, 1.0) : 0.0;
    if (dist(c + s * u, p) > tol)
        return;
    out.count = 1;
    out.p[0] = p;
    out.ta[0] = pointIsFirst ? 0.0 : u;
    out.tb[0] = pointIsFirst ? u : 0.0;
}

void addSegmentHit(SegmentHits& out, V2 p, double ta, double tb, double tol)
{
    for (int i = 0; i < out.count; ++i)
        if (dist(out.p[i], p) <= tol)
            return;
    if (out.count < 2) {
        out.p[out.count] = p;
        out.ta[out.count] = ta;
        out.tb[out.count] = tb;
        ++out.count;
    }
}

// Segment against the circle of an arc element: candidates by the chord
// construction, then the arc's sweep test.
void segmentArc(const Element& s, const Element& arc, double tol, bool segFirst, HitCollector& col)
{
    auto emit = [&](V2 p, double ts, double tarc) {
        if (segFirst)
            col.add(p, ts, tarc);
        else
            col.add(p, tarc, ts);
    };
    const V2 d = s.b - s.a;
    const double len = norm(d);
    double t;
    if (!(len > tol)) { // a point
        if (std::fabs(dist(s.a, arc.c) - arc.r) <= tol && arcParam(arc, s.a, tol, t))
            emit(s.a, 0.0, t);
        return;
    }
    const V2 dir = d * (1.0 / len);
    const V2 ac = arc.c - s.a;
    const double h = cross(dir, ac); // signed distance of the centre from the line
    const double along = dot(ac, dir);
    const double ah = std::fabs(h);
    if (ah > arc.r + tol)
        return;
    const V2 foot = s.a + dir * along;
    auto tryPoint = [&](V2 p, double at) {
        if (at < -tol || at > len + tol)
            return;
        double ta;
        if (!arcParam(arc, p, tol, ta))
            return;
        emit(p, std::clamp(at / len, 0.0, 1.0), ta);
    };
    if (std::fabs(ah - arc.r) <= tol) {
        // Tangent: the foot of the perpendicular, moved half way onto the
        // circle so that it lies within tol of both.
        const V2 radial = foot - arc.c;
        const double rl = norm(radial);
        const V2 onCircle = rl > 0.0 ? arc.c + radial * (arc.r / rl) : foot;
        tryPoint((foot + onCircle) * 0.5, along);
    } else {
        const double half = std::sqrt((arc.r - ah) * (arc.r + ah));
        const Implicit fl{false, s.a, dir, 0.0}, fc{true, arc.c, {}, arc.r};
        for (double sign : {-1.0, 1.0}) {
            const V2 p = polish(foot + dir * (sign * half), fl, fc);
            tryPoint(p, dot(p - s.a, dir));
        }
    }
    // Ends lying on the other element (a T-junction with a clipped
    // candidate, a near-tangent touch at an end).
    auto endOnArc = [&](V2 p, double ts) {
        double ta;
        if (std::fabs(dist(p, arc.c) - arc.r) <= tol && arcParam(arc, p, tol, ta))
            emit(p, ts, ta);
    };
    endOnArc(s.a, 0.0);
    endOnArc(s.b, 1.0);
    if (!arc.full) {
        for (int k = 0; k < 2; ++k) {
            const V2 p = k == 0 ? arc.a : arc.b;
            const double u = std::clamp(dot(p - s.a, dir) / len, 0.0, 1.0);
            if (dist(s.a + d * u, p) <= tol)
                emit(p, u, double(k));
        }
    }
}

// The local parameter on a of the midpoint between two local parameters,
// lying on b: used to tell a shared stretch from two separate contacts.
bool midOn(const Element& a, const Element& b, double t0, double t1, double tol)
{
    return project(b, pointAt(a, 0.5 * (t0 + t1))).distance <= tol;
}

void arcArc(const Element& a, const Element& b, double tol, HitCollector& col, std::vector<Overlap>& overlaps,
            std::vector<Hit>& out)
{
    const V2 cc = b.c - a.c;
    const double d = norm(cc);
    double ta, tb;
    if (d <= tol && std::fabs(a.r - b.r) <= tol) {
        // One circle: the ends of each arc that lie on the other bound the
        // shared stretches.
        const size_t first = col.first();
        if (!b.full)
            for (int k = 0; k < 2; ++k) {
                const V2 p = k == 0 ? b.a : b.b;
                if (arcParam(a, p, tol, ta))
                    col.add(p, ta, double(k));
            }
        if (!a.full)
            for (int k = 0; k < 2; ++k) {
                const V2 p = k == 0 ? a.a : a.b;
                if (arcParam(b, p, tol, tb))
                    col.add(p, double(k), tb);
            }
        // Which stretches between consecutive points along a are shared.
        std::vector<Hit> along(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        std::sort(along.begin(), along.end(), [](const Hit& x, const Hit& y) { return x.ta < y.ta; });
        stretchesBetween(a, b, along, /*minGap=*/0.0,
                         [&](double t0, double t1) { return midOn(a, b, t0, t1, tol); }, overlaps);
        if (a.full && b.full) {
            const double tb0 = project(b, a.a).t;
            overlaps.push_back(Overlap{0.0, 1.0, tb0, tb0 + ((a.sweep > 0.0) == (b.sweep > 0.0) ? 1.0 : -1.0)});
        }
        return;
    }
    if (d > a.r + b.r + tol || d < std::fabs(a.r - b.r) - tol || !(d > 0.0))
        return;
    const V2 e = cc * (1.0 / d);
    auto tryPoint = [&](V2 p) {
        if (arcParam(a, p, tol, ta) && arcParam(b, p, tol, tb))
            col.add(p, ta, tb);
    };
    if (std::fabs(d - (a.r + b.r)) <= tol) {
        tryPoint(a.c + e * (a.r + 0.5 * (d - a.r - b.r))); // external tangency
    } else if (std::fabs(d - std::fabs(a.r - b.r)) <= tol) {
        const double sign = a.r >= b.r ? 1.0 : -1.0; // internal tangency
        tryPoint(a.c + e * (sign * a.r));
    } else {
        // From the smaller circle's centre, with r_big^2 - d^2 factored, so
        // that a huge radius (a nearly straight bulge) does not cancel away
        // the answer.
        const bool aSmall = a.r <= b.r;
        const Element& sm = aSmall ? a : b;
        const Element& big = aSmall ? b : a;
        const V2 es = aSmall ? e : e * -1.0;
        const V2 ps{-es.y, es.x};
        const double x = (sm.r * sm.r - (big.r - d) * (big.r + d)) / (2.0 * d);
        const double h = std::sqrt(std::max(0.0, (sm.r - x) * (sm.r + x)));
        const Implicit fa{true, a.c, {}, a.r}, fb{true, b.c, {}, b.r};
        tryPoint(polish(sm.c + es * x + ps * h, fa, fb));
        tryPoint(polish(sm.c + es * x - ps * h, fa, fb));
    }
    // Ends lying on the other arc.
    if (!a.full)
        for (int k = 0; k < 2; ++k) {
            const V2 p = k == 0 ? a.a : a.b;
            if (std::fabs(dist(p, b.c) - b.r) <= tol && arcParam(b, p, tol, tb))
                col.add(p, double(k), tb);
        }
    if (!b.full)
        for (int k = 0; k < 2; ++k) {
            const V2 p = k == 0 ? b.a : b.b;
            if (std::fabs(dist(p, a.c) - a.r) <= tol && arcParam(a, p, tol, ta))
                col.add(p, ta, double(k));
        }
}

// True when the direction v from an arc's centre lies beyond the sweep by
// more than the tolerance (as an angle), kSweepPrefilterAngle and the
// rounding of the end directions against a0 and a0 + sweep: decided by
// cross products with the ends, without an arc tangent. Only for sweeps up to
// a half turn, where the half-planes past each end hold none of the sweep:
// with the sine of the angle past an end above the margin, so is the angle.
bool clearlyOutsideSweep(const Element& e, V2 v, double tol)
{
    const double span = std::fabs(e.sweep);
    if (e.full || !(span <= kPi))
        return false;
    // The end points' rounding (their coordinates and the centre's), a
    // generous multiple of the unit roundoff, as an angle.
    constexpr double kEndRounding = 64.0 * std::numeric_limits<double>::epsilon();
    const double margin =
        HostTol::kSweepPrefilterAngle + (4.0 * tol + kEndRounding * (magnitude(e.c) + e.r)) / e.r;
    if (!(margin < 0.5))
        return false;
    const double sense = e.sweep >= 0.0 ? 1.0 : -1.0;
    const double vv = dot(v, v), m2 = margin * margin;
    const V2 w0 = e.a - e.c, w1 = e.b - e.c;
    // |w| |v| times the sine of the angle from an end, along the sweep.
    const double before = sense * cross(w0, v);
    if (before < 0.0 && before * before > m2 * vv * dot(w0, w0))
        return true;
    const double after = sense * cross(w1, v);
    return after > 0.0 && after * after > m2 * vv * dot(w1, w1);
}

} // namespace

bool arcParam(const Element& e, V2 p, double tol, double& t)
{
    const V2 v = p - e.c;
    if (clearlyOutsideSweep(e, v, tol))
        return false;
    const double ang = std::atan2(v.y, v.x);
    double off = std::fmod((ang - e.a0) * (e.sweep >= 0.0 ? 1.0 : -1.0), kTwoPi);
    if (off < 0.0)
        off += kTwoPi;
    const double span = std::fabs(e.sweep);
    if (e.full) {
        t = off / kTwoPi;
        return true;
    }
    if (off <= span) {
        t = off / span;
        return true;
    }
    if ((off - span) * e.r <= tol) {
        t = 1.0;
        return true;
    }
    if ((kTwoPi - off) * e.r <= tol) {
        t = 0.0;
        return true;
    }
    return false;
}

void intersectSegments(V2 a, V2 b, V2 c, V2 d, double tol, SegmentHits& out)
{
    out.count = 0;
    out.overlap = false;
    // Boxes apart: the common case, decided without a division.
    if (std::max(c.x, d.x) < std::min(a.x, b.x) - tol || std::min(c.x, d.x) > std::max(a.x, b.x) + tol ||
        std::max(c.y, d.y) < std::min(a.y, b.y) - tol || std::min(c.y, d.y) > std::max(a.y, b.y) + tol)
        return;
    const V2 r = b - a, s = d - c;
    const double rr = dot(r, r), ss = dot(s, s), tol2 = tol * tol;
    if (!(rr > tol2)) {
        pointOnSegment(a, c, d, tol, /*pointIsFirst=*/true, out);
        return;
    }
    if (!(ss > tol2)) {
        pointOnSegment(c, a, b, tol, /*pointIsFirst=*/false, out);
        return;
    }
    // Each end's side of the other segment's line, unnormalised: the signed
    // distance times the other segment's length. An end within tol of the
    // line counts as on it (compared squared, so no square root is needed);
    // beyond tol the signs are certain.
    const double cc = cross(r, c - a), cd = cross(r, d - a);
    const double ca = cross(s, a - c), cb = cross(s, b - c);
    const bool cOn = cc * cc <= tol2 * rr, dOn = cd * cd <= tol2 * rr;
    const bool aOn = ca * ca <= tol2 * ss, bOn = cb * cb <= tol2 * ss;
    if (!cOn && !dOn && !aOn && !bOn) {
        // The common case: a proper crossing or nothing. Each segment's
        // ends lie strictly on both sides of the other's line.
        if ((cc > 0.0) == (cd > 0.0) || (ca > 0.0) == (cb > 0.0))
            return;
        const double t = ca / (ca - cb);
        out.count = 1;
        out.p[0] = a + r * t;
        out.ta[0] = t;
        out.tb[0] = cc / (cc - cd);
        return;
    }
    const double lr = std::sqrt(rr), ls = std::sqrt(ss);
    if (cOn && dOn) {
        // Collinear: the shared stretch, if any, ends at input end points.
        const double tc = dot(c - a, r) / rr, td = dot(d - a, r) / rr;
        const double lo = std::max(0.0, std::min(tc, td)), hi = std::min(1.0, std::max(tc, td));
        if ((hi - lo) * lr < -tol)
            return;
        const bool cFirst = tc <= td;
        const V2 loPoint = std::min(tc, td) > 0.0 ? (cFirst ? c : d) : a;
        const V2 hiPoint = std::max(tc, td) < 1.0 ? (cFirst ? d : c) : b;
        auto onCD = [&](V2 p) { return std::clamp(dot(p - c, s) / ss, 0.0, 1.0); };
        const double loT = std::min(tc, td) > 0.0 ? std::min(tc, td) : 0.0;
        const double hiT = std::max(tc, td) < 1.0 ? std::max(tc, td) : 1.0;
        addSegmentHit(out, loPoint, loT, onCD(loPoint), tol);
        addSegmentHit(out, hiPoint, hiT, onCD(hiPoint), tol);
        out.overlap = out.count == 2;
        return;
    }
    // Ends on the other segment: T-junctions and shared ends give the exact
    // end point (the first operand's when both qualify).
    auto onAB = [&](V2 p, double& t) {
        t = dot(p - a, r) / rr;
        return t >= -tol / lr && t <= 1.0 + tol / lr;
    };
    auto onCD = [&](V2 p, double& u) {
        u = dot(p - c, s) / ss;
        return u >= -tol / ls && u <= 1.0 + tol / ls;
    };
    double t, u;
    if (aOn && onCD(a, u))
        addSegmentHit(out, a, 0.0, std::clamp(u, 0.0, 1.0), tol);
    if (bOn && onCD(b, u))
        addSegmentHit(out, b, 1.0, std::clamp(u, 0.0, 1.0), tol);
    if (cOn && onAB(c, t))
        addSegmentHit(out, c, std::clamp(t, 0.0, 1.0), 0.0, tol);
    if (dOn && onAB(d, t))
        addSegmentHit(out, d, std::clamp(t, 0.0, 1.0), 1.0, tol);
    if (out.count > 0)
        return;
    // An end near the other line but beyond its segment: a crossing is
    // still possible where the segments' other ends lie on both sides.
    if ((cc > 0.0) == (cd > 0.0) || (ca > 0.0) == (cb > 0.0))
        return;
    t = ca / (ca - cb);
    out.count = 1;
    out.p[0] = a + r * t;
    out.ta[0] = t;
    out.tb[0] = cc / (cc - cd);
}

void intersectElements(const Element& a, const Element& b, double tol, std::vector<Hit>& hits,
                       std::vector<Overlap>& overlaps)
{
    if (!a.box.meets(b.box, tol))
        return;
    HitCollector col(a, b, tol, hits);
    if (a.kind == Element::kSegment && b.kind == Element::kSegment) {
        SegmentHits sh;
        intersectSegments(a.a, a.b, b.a, b.b, tol, sh);
        for (int i = 0; i < sh.count; ++i)
            col.add(sh.p[i], sh.ta[i], sh.tb[i]);
        if (sh.overlap) {
            const int lo = sh.ta[0] <= sh.ta[1] ? 0 : 1;
            overlaps.push_back(Overlap{sh.ta[lo], sh.ta[1 - lo], sh.tb[lo], sh.tb[1 - lo]});
        }
        return;
    }
    if (a.kind == Element::kSegment && b.kind == Element::kArc) {
        segmentArc(a, b, tol, /*segFirst=*/true, col);
        return;
    }
    if (a.kind == Element::kArc && b.kind == Element::kSegment) {
        segmentArc(b, a, tol, /*segFirst=*/false, col);
        return;
    }
    if (a.kind == Element::kArc && b.kind == Element::kArc) {
        arcArc(a, b, tol, col, overlaps, hits);
        return;
    }
    intersectBySubdivision(a, b, tol, col, overlaps);
}

} // namespace hostgeom

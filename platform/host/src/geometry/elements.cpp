// The path elements: construction, evaluation, bounding boxes and point
// projection. Intersections are in element_intersect.cpp and path_intersect.cpp.
#include <algorithm>
#include <cmath>

#include "geometry/path.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

V2 unproject(const H3& h) { return {h.x / h.w, h.y / h.w}; }

// Homogeneous point and derivative of a Bezier piece at t by de Casteljau:
// the last level's two points give both.
void bezierEval(const std::vector<H3>& cp, double t, H3& p, H3& d)
{
    const int n = static_cast<int>(cp.size());
    if (n == 1) {
        p = cp[0];
        d = H3{0.0, 0.0, 0.0};
        return;
    }
    // Small pieces on the stack; high degrees are rare but allowed.
    H3 local[16];
    std::vector<H3> heap;
    H3* q = local;
    if (n > 16) {
        heap.assign(cp.begin(), cp.end());
        q = heap.data();
    } else {
        std::copy(cp.begin(), cp.end(), local);
    }
    const double s = 1.0 - t;
    for (int level = n - 1; level > 1; --level)
        for (int i = 0; i < level; ++i)
            q[i] = H3{s * q[i].x + t * q[i + 1].x, s * q[i].y + t * q[i + 1].y, s * q[i].w + t * q[i + 1].w};
    p = H3{s * q[0].x + t * q[1].x, s * q[0].y + t * q[1].y, s * q[0].w + t * q[1].w};
    const double deg = n - 1;
    d = H3{deg * (q[1].x - q[0].x), deg * (q[1].y - q[0].y), deg * (q[1].w - q[0].w)};
}

// Splits the n control points at t in place; keeps the part before t
// (left) or after. scratch holds n points.
void bezierSplit(H3* cp, int n, double t, bool keepLeft, H3* scratch)
{
    std::copy(cp, cp + n, scratch);
    const double s = 1.0 - t;
    for (int level = 0; level < n; ++level) {
        if (keepLeft)
            cp[level] = scratch[0];
        else
            cp[n - 1 - level] = scratch[n - 1 - level];
        for (int i = 0; i < n - 1 - level; ++i)
            scratch[i] = H3{s * scratch[i].x + t * scratch[i + 1].x, s * scratch[i].y + t * scratch[i + 1].y,
                            s * scratch[i].w + t * scratch[i + 1].w};
    }
}

// The box of the control points of the part between t0 and t1 of a Bezier
// piece of N points: boxOf's two splits, unrolled, with each coordinate in
// an array of its own so that the points stay in registers; the same
// operations as bezierSplit's.
template <int N>
Box2 bezierPartBox(const H3* points, double t0, double t1)
{
    double x[N], y[N], w[N];
    for (int i = 0; i < N; ++i) {
        x[i] = points[i].x;
        y[i] = points[i].y;
        w[i] = points[i].w;
    }
    auto split = [&](double t, bool keepLeft) {
        double sx[N], sy[N], sw[N];
        std::copy(x, x + N, sx);
        std::copy(y, y + N, sy);
        std::copy(w, w + N, sw);
        const double s = 1.0 - t;
        for (int level = 0; level < N; ++level) {
            const int k = keepLeft ? level : N - 1 - level;
            const int from = keepLeft ? 0 : N - 1 - level;
            x[k] = sx[from];
            y[k] = sy[from];
            w[k] = sw[from];
            for (int i = 0; i < N - 1 - level; ++i) {
                sx[i] = s * sx[i] + t * sx[i + 1];
                sy[i] = s * sy[i] + t * sy[i + 1];
                sw[i] = s * sw[i] + t * sw[i + 1];
            }
        }
    };
    if (t1 < 1.0)
        split(t1, /*keepLeft=*/true);
    if (t0 > 0.0)
        split(t0 / t1, /*keepLeft=*/false);
    Box2 b;
    for (int i = 0; i < N; ++i)
        b.add(V2{x[i] / w[i], y[i] / w[i]});
    return b;
}

// The angle of the arc's local parameter, and the arc's box between two
// local parameters: its end points and any axis extreme inside the sweep.
Box2 arcBox(const Element& e, double t0, double t1)
{
    double from = e.a0 + t0 * e.sweep, to = e.a0 + t1 * e.sweep;
    if (from > to)
        std::swap(from, to);
    Box2 box = Box2::of(e.c + V2{std::cos(from), std::sin(from)} * e.r);
    box.add(e.c + V2{std::cos(to), std::sin(to)} * e.r);
    // Extremes at multiples of pi/2 inside [from, to].
    const double quarter = kPi / 2.0;
    for (double k = std::ceil(from / quarter); k * quarter <= to; k += 1.0) {
        const int q = static_cast<int>(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0));
        static const V2 dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        box.add(e.c + dirs[q] * e.r);
    }
    return box;
}

} // namespace

double pointTolerance(double equalPoint, double magnitude)
{
    return std::max(equalPoint, HostTol::kRelativePoint * magnitude);
}

void Path::add(Element e)
{
    box.add(e.box);
    elements.push_back(std::move(e));
}

Element makeSegment(V2 a, V2 b)
{
    Element e;
    e.kind = Element::kSegment;
    e.a = a;
    e.b = b;
    e.box = Box2::of(a);
    e.box.add(b);
    return e;
}

namespace {

// An arc element without its end points, which the callers set.
Element arcWithoutEnds(V2 center, double radius, double a0, double sweep, bool full)
{
    Element e;
    e.kind = Element::kArc;
    e.c = center;
    e.r = radius;
    e.a0 = a0;
    e.sweep = sweep;
    e.full = full;
    e.box = arcBox(e, 0.0, 1.0);
    return e;
}

} // namespace

Element makeArc(V2 center, double radius, double a0, double sweep, bool full)
{
    Element e = arcWithoutEnds(center, radius, a0, sweep, full);
    e.a = center + V2{std::cos(a0), std::sin(a0)} * radius;
    e.b = full ? e.a : center + V2{std::cos(a0 + sweep), std::sin(a0 + sweep)} * radius;
    return e;
}

Element makeBulgeSegment(V2 a, V2 b, double bulge)
{
    const double chord = dist(a, b);
    if (std::fabs(bulge) < HostTol::kStraightBulge || !(chord > 0.0))
        return makeSegment(a, b);
    // Included angle 4 atan(bulge); the centre lies on the chord's bisector
    // at (chord / 2) * (1 - bulge^2) / (2 bulge) to the left of a->b.
    const double sweep = 4.0 * std::atan(bulge);
    const V2 mid = (a + b) * 0.5;
    const V2 dir = (b - a) * (1.0 / chord);
    const V2 left{-dir.y, dir.x};
    const double offset = chord * 0.25 * (1.0 - bulge * bulge) / bulge;
    const V2 center = mid + left * offset;
    const double radius = chord * 0.25 * (1.0 + bulge * bulge) / std::fabs(bulge);
    const double start = std::atan2(a.y - center.y, a.x - center.x);
    // The ends are the vertices themselves, not their recomputation.
    Element e = arcWithoutEnds(center, radius, start, sweep, false);
    e.a = a;
    e.b = b;
    e.box.add(a);
    e.box.add(b);
    return e;
}

Element makeBezier(std::vector<H3> cp)
{
    Element e;
    e.kind = Element::kBezier;
    e.cp = std::move(cp);
    e.a = unproject(e.cp.front());
    e.b = unproject(e.cp.back());
    for (const H3& h : e.cp)
        e.box.add(unproject(h));
    return e;
}

V2 pointAt(const Element& e, double t)
{
    switch (e.kind) {
    case Element::kSegment:
        if (t == 0.0)
            return e.a;
        if (t == 1.0)
            return e.b;
        return e.a + (e.b - e.a) * t;
    case Element::kArc: {
        if (t == 0.0)
            return e.a;
        if (t == 1.0 && !e.full)
            return e.b;
        const double ang = e.a0 + t * e.sweep;
        return e.c + V2{std::cos(ang), std::sin(ang)} * e.r;
    }
    case Element::kBezier: {
        if (t == 0.0)
            return e.a;
        if (t == 1.0)
            return e.b;
        H3 p, d;
        bezierEval(e.cp, t, p, d);
        return unproject(p);
    }
    }
    return e.a;
}

V2 derivAt(const Element& e, double t)
{
    switch (e.kind) {
    case Element::kSegment:
        return e.b - e.a;
    case Element::kArc: {
        const double ang = e.a0 + t * e.sweep;
        return V2{-std::sin(ang), std::cos(ang)} * (e.r * e.sweep);
    }
    case Element::kBezier: {
        H3 p, d;
        bezierEval(e.cp, t, p, d);
        // (A / w)' = (A' w - A w') / w^2
        const double w2 = p.w * p.w;
        return {(d.x * p.w - p.x * d.w) / w2, (d.y * p.w - p.y * d.w) / w2};
    }
    }
    return {};
}

void pointAndDerivAt(const Element& e, double t, V2& point, V2& deriv)
{
    switch (e.kind) {
    case Element::kSegment:
        point = pointAt(e, t);
        deriv = e.b - e.a;
        return;
    case Element::kArc: {
        const double ang = e.a0 + t * e.sweep;
        const double c = std::cos(ang), s = std::sin(ang);
        if (t == 0.0)
            point = e.a;
        else if (t == 1.0 && !e.full)
            point = e.b;
        else
            point = e.c + V2{c, s} * e.r;
        deriv = V2{-s, c} * (e.r * e.sweep);
        return;
    }
    case Element::kBezier: {
        H3 p, d;
        bezierEval(e.cp, t, p, d);
        if (t == 0.0)
            point = e.a;
        else if (t == 1.0)
            point = e.b;
        else
            point = unproject(p);
        const double w2 = p.w * p.w;
        deriv = {(d.x * p.w - p.x * d.w) / w2, (d.y * p.w - p.y * d.w) / w2};
        return;
    }
    }
}

Box2 boxOf(const Element& e, double t0, double t1)
{
    switch (e.kind) {
    case Element::kSegment: {
        Box2 b = Box2::of(pointAt(e, t0));
        b.add(pointAt(e, t1));
        return b;
    }
    case Element::kArc:
        return arcBox(e, t0, t1);
    case Element::kBezier: {
        if (t0 == 0.0 && t1 == 1.0)
            return e.box;
        // Small pieces on the stack: this runs for every box of a subdivision.
        const int n = static_cast<int>(e.cp.size());
        if (n == 4)
            return bezierPartBox<4>(e.cp.data(), t0, t1);
        if (n == 3)
            return bezierPartBox<3>(e.cp.data(), t0, t1);
        H3 local[32];
        std::vector<H3> heap;
        H3* cp = local;
        if (n > 16) {
            heap.resize(2 * n);
            cp = heap.data();
        }
        std::copy(e.cp.begin(), e.cp.end(), cp);
        if (t1 < 1.0)
            bezierSplit(cp, n, t1, /*keepLeft=*/true, cp + n);
        if (t0 > 0.0)
            bezierSplit(cp, n, t0 / t1, /*keepLeft=*/false, cp + n);
        Box2 b;
        for (int i = 0; i < n; ++i)
            b.add(unproject(cp[i]));
        return b;
    }
    }
    return e.box;
}

double elementLength(const Element& e)
{
    if (e.kind == Element::kSegment)
        return dist(e.a, e.b);
    if (e.kind == Element::kArc)
        return e.r * std::fabs(e.sweep);
    // Not used for Bezier pieces: a chord-polygon estimate.
    double len = 0.0;
    for (size_t i = 1; i < e.cp.size(); ++i)
        len += dist(unproject(e.cp[i - 1]), unproject(e.cp[i]));
    return len;
}

Projection project(const Element& e, V2 p)
{
    Projection best;
    switch (e.kind) {
    case Element::kSegment: {
        const V2 d = e.b - e.a;
        const double dd = dot(d, d);
        double t = dd > 0.0 ? dot(p - e.a, d) / dd : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        best.t = t;
        best.distance = dist(pointAt(e, t), p);
        return best;
    }
    case Element::kArc: {
        const V2 v = p - e.c;
        const double ang = std::atan2(v.y, v.x);
        // Offset from the start along the sweep's direction, in [0, 2 pi).
        double off = (ang - e.a0) * (e.sweep >= 0.0 ? 1.0 : -1.0);
        off = std::fmod(off, kTwoPi);
        if (off < 0.0)
            off += kTwoPi;
        const double span = std::fabs(e.sweep);
        double t;
        if (off <= span)
            t = span > 0.0 ? off / span : 0.0;
        else // beyond the end: the nearer end
            t = (off - span) < (kTwoPi - off) ? 1.0 : 0.0;
        if (e.full && t >= 1.0)
            t = 0.0;
        best.t = t;
        // Inside the sweep the radial distance is exact; beyond it, the
        // distance from the nearer end.
        best.distance = off <= span ? std::fabs(norm(v) - e.r) : dist(pointAt(e, t), p);
        return best;
    }
    case Element::kBezier: {
        // Seeds from a uniform sampling, refined by Gauss-Newton steps on
        // the distance (exact near the curve, where it matters).
        constexpr int kSeeds = 16;
        double seedT[kSeeds + 1];
        double seedD[kSeeds + 1];
        for (int i = 0; i <= kSeeds; ++i) {
            seedT[i] = double(i) / kSeeds;
            seedD[i] = dist(pointAt(e, seedT[i]), p);
        }
        best.distance = INFINITY;
        for (int i = 0; i <= kSeeds; ++i) {
            // Refine each local minimum of the sampling.
            if ((i > 0 && seedD[i - 1] < seedD[i]) || (i < kSeeds && seedD[i + 1] < seedD[i]))
                continue;
            double t = seedT[i];
            for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
                const V2 q = pointAt(e, t);
                const V2 d = derivAt(e, t);
                const double dd = dot(d, d);
                if (!(dd > 0.0))
                    break;
                const double step = dot(p - q, d) / dd;
                const double nt = std::clamp(t + step, 0.0, 1.0);
                if (nt == t)
                    break;
                t = nt;
                if (std::fabs(step) < HostTol::kNewtonParamStep)
                    break;
            }
            const double dt = dist(pointAt(e, t), p);
            if (dt < best.distance) {
                best.distance = dt;
                best.t = t;
            }
        }
        return best;
    }
    }
    return best;
}

} // namespace hostgeom

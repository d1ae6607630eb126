// Intersections where a rational Bezier piece takes part, against a
// segment, an arc or another piece: subdivision by bounding boxes down to
// small pieces, then Newton refinement seeded at their middles, with capped
// iterations. Contacts at the elements' ends are found first by projecting
// the ends, which also reveals shared stretches (an overlap is reported by
// its end points and not subdivided). Candidates that converge to one
// tangent contact are merged into one point.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/element_collect.h"
#include "geometry/path.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

struct Candidate {
    V2 p;
    double ta, tb, residual;
};

// Newton on A(s) - B(t) = 0 from (s, t); true when the two points meet
// within tol. Converges to a fraction of tol so that the point passes the
// caller's point-on-curve test with room to spare. Each point is evaluated
// with its derivative, and the points at the last (s, t) are kept for the
// meeting point.
bool refine(const Element& a, const Element& b, double& s, double& t, double tol, Candidate& out)
{
    const double target = tol * HostTol::kNewtonFraction;
    double f = INFINITY;
    V2 pa, pb;
    bool pointsAtST = false; // pa and pb are the points at (s, t)
    for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
        V2 da, db;
        pointAndDerivAt(a, s, pa, da);
        pointAndDerivAt(b, t, pb, db);
        pointsAtST = true;
        const V2 F = pa - pb;
        f = norm(F);
        if (!(f > target) || !std::isfinite(f))
            break;
        const double la = norm(da), lb = norm(db);
        if (!(la > 0.0) || !(lb > 0.0))
            break;
        double ds, dt;
        const double det = -cross(da, db);
        if (std::fabs(det) > HostTol::kNewtonParallelSine * la * lb) {
            ds = cross(F, db) / det;
            dt = cross(F, da) / det;
        } else {
            // Tangent directions: share the gap between the two curves,
            // each moving half of it along its own tangent.
            ds = -0.5 * dot(F, da) / (la * la);
            dt = 0.5 * dot(F, db) / (lb * lb);
        }
        const double ns = std::clamp(s + ds, 0.0, 1.0), nt = std::clamp(t + dt, 0.0, 1.0);
        const bool still = std::fabs(ns - s) < HostTol::kNewtonParamStep && std::fabs(nt - t) < HostTol::kNewtonParamStep;
        s = ns;
        t = nt;
        pointsAtST = false;
        if (still) {
            pa = pointAt(a, s);
            pb = pointAt(b, t);
            pointsAtST = true;
            f = norm(pa - pb);
            break;
        }
    }
    if (!(f <= tol))
        return false;
    if (!pointsAtST) {
        pa = pointAt(a, s);
        pb = pointAt(b, t);
    }
    out.p = (pa + pb) * 0.5;
    out.ta = s;
    out.tb = t;
    out.residual = f;
    return true;
}

// True when the stretch of a between the local parameters lies on b.
bool stretchOn(const Element& a, const Element& b, double t0, double t1, double tol)
{
    for (int k = 1; k <= HostTol::kOverlapSamples; ++k) {
        const double t = t0 + (t1 - t0) * k / (HostTol::kOverlapSamples + 1);
        if (project(b, pointAt(a, t)).distance > tol)
            return false;
    }
    return true;
}

// False when p lies farther than reach from every point of the Bezier piece
// e: each part, halved down to a depth, lies inside the box of its control
// points, so once every part's box is farther than reach, so is the piece.
// True when some part at the last depth is within reach (p may be on it).
bool mayReachBezier(const Element& e, V2 p, double reach)
{
    constexpr int kDepth = 8;
    struct Part {
        double t0, t1;
        int depth;
    };
    Part parts[kDepth + 1];
    int count = 0;
    parts[count++] = Part{0.0, 1.0, 0};
    const Box2 at = Box2::of(p);
    while (count > 0) {
        const Part part = parts[--count];
        if (!boxOf(e, part.t0, part.t1).meets(at, reach))
            continue;
        if (part.depth == kDepth)
            return true;
        // Depth first, one open part per level at most.
        const double m = 0.5 * (part.t0 + part.t1);
        parts[count++] = Part{m, part.t1, part.depth + 1};
        parts[count++] = Part{part.t0, m, part.depth + 1};
    }
    return false;
}

} // namespace

void intersectBySubdivision(const Element& a, const Element& b, double tol, HitCollector& hits,
                            std::vector<Overlap>& overlaps)
{
    const double size = std::max(a.box.diagonal(), b.box.diagonal());
    const double leaf = std::max(tol, size * HostTol::kSubdivisionLeafRelative);
    const double overlapLength = std::max(tol, size * HostTol::kOverlapRelative);
    const double tangentSpread = std::max(overlapLength, HostTol::kTangentSpread * std::sqrt(tol * size));

    // 1. Ends of each element lying on the other.
    std::vector<Candidate> contacts;
    auto endContact = [&](const Element& on, V2 p, bool pIsA, double tEnd) {
        if (!on.box.meets(Box2::of(p), tol))
            return; // far from the other element: no projection needed
        // A projection onto a Bezier piece refines many seeds; a point that
        // is clear of it by twice the tolerance (ample for the rounding of
        // its evaluation) could only be found farther than tol.
        if (on.kind == Element::kBezier && !mayReachBezier(on, p, 2.0 * tol))
            return;
        const Projection pr = project(on, p);
        if (pr.distance <= tol)
            contacts.push_back(pIsA ? Candidate{p, tEnd, pr.t, pr.distance} : Candidate{p, pr.t, tEnd, pr.distance});
    };
    if (!a.full) {
        endContact(b, a.a, true, 0.0);
        endContact(b, a.b, true, 1.0);
    }
    if (!b.full) {
        endContact(a, b.a, false, 0.0);
        endContact(a, b.b, false, 1.0);
    }
    std::sort(contacts.begin(), contacts.end(), [](const Candidate& x, const Candidate& y) { return x.ta < y.ta; });
    std::vector<Hit> along;
    for (const Candidate& c : contacts)
        along.push_back(Hit{c.p, c.ta, c.tb});
    const size_t before = overlaps.size();
    stretchesBetween(a, b, along, overlapLength,
                     [&](double t0, double t1) { return stretchOn(a, b, t0, t1, tol); }, overlaps);
    const bool shared = overlaps.size() > before;
    for (const Candidate& c : contacts)
        hits.add(c.p, c.ta, c.tb);
    // A shared stretch means one underlying curve: subdividing it would
    // find it touching everywhere.
    if (shared)
        return;

    // 2. Subdivision by boxes, Newton at the leaves. Each pair carries the
    // boxes of its two parts and, once measured, their diagonals: a split
    // makes the box of the part it halves and hands the other part's box on
    // as it is. Depth first, so the stack holds at most one waiting pair per
    // level beside the pair being split.
    constexpr double kUnmeasured = -1.0;
    struct Item {
        double a0, a1, b0, b1;
        int depth;
        Box2 ba, bb;
        double da, db;
    };
    // Slots left unmade until an item is pushed (an assignment makes the
    // item): most subdivisions use a few of them.
    union Slot {
        Slot() {}
        Item item;
    };
    std::array<Slot, HostTol::kSubdivisionMaxDepth + 2> stack;
    size_t count = 0;
    stack[count++].item = Item{0.0, 1.0, 0.0, 1.0, 0, boxOf(a, 0.0, 1.0), boxOf(b, 0.0, 1.0), kUnmeasured, kUnmeasured};
    std::vector<Candidate> found;
    int visited = 0;
    while (count > 0 && visited < HostTol::kSubdivisionMaxPairs) {
        const Item it = stack[--count].item;
        ++visited;
        const Box2& ba = it.ba;
        const Box2& bb = it.bb;
        if (!ba.meets(bb, tol))
            continue;
        const double da = it.da >= 0.0 ? it.da : ba.diagonal(), db = it.db >= 0.0 ? it.db : bb.diagonal();
        if ((da <= leaf && db <= leaf) || it.depth >= HostTol::kSubdivisionMaxDepth) {
            double s = 0.5 * (it.a0 + it.a1), t = 0.5 * (it.b0 + it.b1);
            Candidate c{};
            if (refine(a, b, s, t, tol, c))
                found.push_back(c);
            continue;
        }
        const int depth = it.depth + 1;
        if (da >= db) {
            const double m = 0.5 * (it.a0 + it.a1);
            stack[count++].item = Item{it.a0, m, it.b0, it.b1, depth, boxOf(a, it.a0, m), bb, kUnmeasured, db};
            stack[count++].item = Item{m, it.a1, it.b0, it.b1, depth, boxOf(a, m, it.a1), bb, kUnmeasured, db};
        } else {
            const double m = 0.5 * (it.b0 + it.b1);
            stack[count++].item = Item{it.a0, it.a1, it.b0, m, depth, ba, boxOf(b, it.b0, m), da, kUnmeasured};
            stack[count++].item = Item{it.a0, it.a1, m, it.b1, depth, ba, boxOf(b, m, it.b1), da, kUnmeasured};
        }
    }

    // 3. One point per contact: neighbours along a between which the curves
    // stay within tol are one (tangent) contact; keep the closest meeting.
    std::sort(found.begin(), found.end(), [](const Candidate& x, const Candidate& y) { return x.ta < y.ta; });
    std::vector<Candidate> merged;
    for (const Candidate& c : found) {
        if (!merged.empty()) {
            Candidate& last = merged.back();
            const double gap = dist(last.p, c.p);
            if (gap <= tol ||
                (gap <= tangentSpread && project(b, pointAt(a, 0.5 * (last.ta + c.ta))).distance <= tol)) {
                if (c.residual < last.residual)
                    last = c;
                continue;
            }
        }
        merged.push_back(c);
    }
    for (const Candidate& c : merged)
        hits.add(c.p, c.ta, c.tb);
}

} // namespace hostgeom

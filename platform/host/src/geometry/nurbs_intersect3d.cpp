// Intersections of two NURBS curves in space: pairs of Bezier pieces whose
// control-point boxes come within tol are halved, the larger first, down to
// small pieces; each small pair seeds a Gauss-Newton descent on the squared
// distance between the curves, kept inside the pieces' parameter ranges.
// Meetings closer than tol, or between which the curves stay within tol,
// are one.
#include "geometry/nurbs_intersect3d.h"

#include <algorithm>
#include <cmath>

#include "host/tolerances.h"

namespace hostgeom {

namespace {

struct Box3 {
    double lo[3] = {INFINITY, INFINITY, INFINITY};
    double hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    void add(const H4& h)
    {
        const double c[3] = {h.x / h.w, h.y / h.w, h.z / h.w};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    bool meets(const Box3& o, double tol) const
    {
        for (int k = 0; k < 3; ++k)
            if (o.lo[k] > hi[k] + tol || lo[k] > o.hi[k] + tol)
                return false;
        return true;
    }
    double diagonal() const { return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]); }
};

// The box of a Bezier piece's control points between local parameters.
Box3 boxOf(const std::vector<H4>& cp, double t0, double t1)
{
    std::vector<H4> q(cp);
    const int n = static_cast<int>(q.size());
    auto split = [&](double t, bool keepLeft) {
        std::vector<H4> tmp(q), out(n);
        for (int level = 0; level < n; ++level) {
            if (keepLeft)
                out[level] = tmp[0];
            else
                out[n - 1 - level] = tmp[n - 1 - level];
            for (int i = 0; i < n - 1 - level; ++i)
                tmp[i] = H4{(1 - t) * tmp[i].x + t * tmp[i + 1].x, (1 - t) * tmp[i].y + t * tmp[i + 1].y,
                            (1 - t) * tmp[i].z + t * tmp[i + 1].z, (1 - t) * tmp[i].w + t * tmp[i + 1].w};
        }
        q.swap(out);
    };
    if (t1 < 1.0)
        split(t1, /*keepLeft=*/true);
    if (t0 > 0.0)
        split(t0 / t1, /*keepLeft=*/false);
    Box3 b;
    for (const H4& h : q)
        b.add(h);
    return b;
}

struct Meeting {
    double s, t, gap;
    AcGePoint3d p;
};

// Gauss-Newton on |A(s) - B(t)|^2 within the ranges.
bool descend(const Nurbs& a, const Nurbs& b, double& s, double& t, double s0, double s1, double t0, double t1,
             double tol, Meeting& out)
{
    double gap = INFINITY;
    for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
        AcGeVector3d da[3], db[3];
        evalDerivs(a, s, da);
        evalDerivs(b, t, db);
        const AcGeVector3d f = da[0] - db[0];
        gap = f.length();
        if (!(gap > tol * HostTol::kNewtonFraction) || !std::isfinite(gap))
            break;
        // Normal equations of [A' -B'] (ds, dt) = -f.
        const double aa = da[1].dotProduct(da[1]), bb = db[1].dotProduct(db[1]), ab = -da[1].dotProduct(db[1]);
        const double ga = -f.dotProduct(da[1]), gb = f.dotProduct(db[1]);
        const double det = aa * bb - ab * ab;
        double ds, dt;
        if (std::fabs(det) > HostTol::kNewtonParallelSine * aa * bb) {
            ds = (ga * bb - ab * gb) / det;
            dt = (aa * gb - ab * ga) / det;
        } else { // nearly parallel: half the gap along each tangent
            ds = aa > 0.0 ? 0.5 * ga / aa : 0.0;
            dt = bb > 0.0 ? 0.5 * gb / bb : 0.0;
        }
        const double ns = std::clamp(s + ds, s0, s1), nt = std::clamp(t + dt, t0, t1);
        const bool still = std::fabs(ns - s) <= HostTol::kNewtonParamStep * (s1 - s0) &&
                           std::fabs(nt - t) <= HostTol::kNewtonParamStep * (t1 - t0);
        s = ns;
        t = nt;
        if (still)
            break;
    }
    const AcGePoint3d pa = evalPoint(a, s), pb = evalPoint(b, t);
    gap = pa.distanceTo(pb);
    if (!(gap <= tol))
        return false;
    out = Meeting{s, t, gap, pa + (pb - pa) * 0.5};
    return true;
}

} // namespace

std::vector<AcGePoint3d> intersectNurbs3d(const Nurbs& a, const Nurbs& b, double tol)
{
    // An exact copy shares its whole length: its ends bound the stretch (a
    // closed one has none). Compared exactly, on purpose.
    const auto sameH4 = [](const H4& x, const H4& y) { return x.x == y.x && x.y == y.y && x.z == y.z && x.w == y.w; };
    if (a.degree == b.degree && a.knots == b.knots && a.cp.size() == b.cp.size() &&
        std::equal(a.cp.begin(), a.cp.end(), b.cp.begin(), sameH4)) {
        const AcGePoint3d s = evalPoint(a, a.start()), e = evalPoint(a, a.end());
        if (s.distanceTo(e) <= tol)
            return {};
        return {s, e};
    }
    const std::vector<BezierSpan> pa = toBezier(a), pb = toBezier(b);
    Box3 whole;
    for (const BezierSpan& s : pa)
        for (const H4& h : s.cp)
            whole.add(h);
    for (const BezierSpan& s : pb)
        for (const H4& h : s.cp)
            whole.add(h);
    const double leaf = std::max(tol, whole.diagonal() * HostTol::kSubdivisionLeafRelative);
    struct Item {
        size_t i, j;
        double a0, a1, b0, b1;
        int depth;
    };
    std::vector<Item> stack;
    for (size_t i = 0; i < pa.size(); ++i)
        for (size_t j = 0; j < pb.size(); ++j)
            stack.push_back({i, j, 0.0, 1.0, 0.0, 1.0, 0});
    std::vector<Meeting> found;
    int visited = 0;
    while (!stack.empty() && visited < HostTol::kSubdivisionMaxPairs) {
        const Item it = stack.back();
        stack.pop_back();
        ++visited;
        const Box3 ba = boxOf(pa[it.i].cp, it.a0, it.a1), bb = boxOf(pb[it.j].cp, it.b0, it.b1);
        if (!ba.meets(bb, tol))
            continue;
        const double da = ba.diagonal(), db = bb.diagonal();
        if ((da <= leaf && db <= leaf) || it.depth >= HostTol::kSubdivisionMaxDepth) {
            const BezierSpan& sa = pa[it.i];
            const BezierSpan& sb = pb[it.j];
            double s = sa.u0 + (sa.u1 - sa.u0) * 0.5 * (it.a0 + it.a1);
            double t = sb.u0 + (sb.u1 - sb.u0) * 0.5 * (it.b0 + it.b1);
            Meeting m{};
            if (descend(a, b, s, t, sa.u0, sa.u1, sb.u0, sb.u1, tol, m))
                found.push_back(m);
            continue;
        }
        if (da >= db) {
            const double m = 0.5 * (it.a0 + it.a1);
            stack.push_back({it.i, it.j, it.a0, m, it.b0, it.b1, it.depth + 1});
            stack.push_back({it.i, it.j, m, it.a1, it.b0, it.b1, it.depth + 1});
        } else {
            const double m = 0.5 * (it.b0 + it.b1);
            stack.push_back({it.i, it.j, it.a0, it.a1, it.b0, m, it.depth + 1});
            stack.push_back({it.i, it.j, it.a0, it.a1, m, it.b1, it.depth + 1});
        }
    }
    std::sort(found.begin(), found.end(), [](const Meeting& x, const Meeting& y) { return x.s < y.s; });
    // Distance from a's point at s to b near t (Gauss-Newton on b's parameter).
    auto gapAt = [&](double s, double t, double t0, double t1) {
        const AcGePoint3d p = evalPoint(a, s);
        for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
            AcGeVector3d d[3];
            evalDerivs(b, t, d);
            const double dd = d[1].dotProduct(d[1]);
            if (!(dd > 0.0))
                break;
            const double nt = std::clamp(t - (d[0] - p.asVector()).dotProduct(d[1]) / dd, t0, t1);
            if (std::fabs(nt - t) <= HostTol::kNewtonParamStep * (t1 - t0))
                break;
            t = nt;
        }
        return evalPoint(b, t).distanceTo(p);
    };
    const double spread = std::max(tol, HostTol::kTangentSpread * std::sqrt(tol * whole.diagonal()));
    std::vector<Meeting> merged;
    for (const Meeting& m : found) {
        if (!merged.empty()) {
            Meeting& last = merged.back();
            // One meeting when close, or when near each other with the curves
            // within tol between them (a tangent touch found by several pieces).
            const double d = m.p.distanceTo(last.p);
            if (d <= tol || (d <= spread && gapAt(0.5 * (m.s + last.s), 0.5 * (m.t + last.t), std::min(m.t, last.t),
                                                    std::max(m.t, last.t)) <= tol)) {
                if (m.gap < last.gap)
                    last = m;
                continue;
            }
        }
        merged.push_back(m);
    }
    std::vector<AcGePoint3d> out;
    for (const Meeting& m : merged)
        out.push_back(m.p);
    return out;
}

} // namespace hostgeom

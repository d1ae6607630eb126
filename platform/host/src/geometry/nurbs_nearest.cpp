// The parameter of a NURBS curve nearest to a point: seeds along each Bezier
// piece near the point, each refined by Newton steps on the squared distance
// (with its second derivative, so that it also converges where the curve
// bends), kept inside its piece; the seed that ends nearest wins, the first
// of equals.
//
// A step is a function of the parameter alone (for one point and one
// piece), so it is computed once per parameter and looked up when a seed
// comes back to it: seeds of a piece run into each other's paths as they
// converge, and a seed that cannot settle to the step limit cycles between
// a few parameters until its iterations run out. The lookup keys on the
// parameter's bits, so every seed takes exactly the steps it would take
// without it, and the result is the same to the bit. A seed that comes back
// to a parameter it started from before is in a cycle, and where it ends
// follows from the cycle without running it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/nurbs.h"
#include "geometry/nurbs_basis.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

constexpr int kSeedsPerPiece = 8;

// Where one Newton step from a parameter goes: on (kMove), there to stop
// (kStill: the step was below the limit), or nowhere (kStuck: no curvature
// to step with; the parameter stays).
enum class Step : std::uint8_t { kMove, kStill, kStuck };

struct StepResult {
    double next;
    Step kind;
};

// span: the knot span of the piece s (a guess for t).
StepResult newtonStep(const Nurbs& c, const BezierSpan& s, int span, const AcGePoint3d& point, double t)
{
    AcGeVector3d der[3];
    evalDerivs(c, t, der, span);
    const AcGeVector3d diff = der[0] - point.asVector();
    const double g = diff.dotProduct(der[1]);
    double h = der[1].lengthSqrd() + diff.dotProduct(der[2]);
    if (!(h > 0.0))
        h = der[1].lengthSqrd();
    if (!(h > 0.0))
        return {t, Step::kStuck};
    const double nt = std::clamp(t - g / h, s.u0, s.u1);
    const bool still = std::fabs(nt - t) <= HostTol::kNewtonParamStep * (s.u1 - s.u0);
    return {nt, still ? Step::kStill : Step::kMove};
}

std::uint64_t bitsOf(double t)
{
    std::uint64_t b;
    std::memcpy(&b, &t, sizeof b);
    return b;
}

// The steps taken within one piece, by the bits of the parameter they start
// from (open addressing; once it is three quarters full, further steps are
// computed and not kept). Each kept step also records the seed and the
// iteration that last started from it, which reveals a seed's cycle.
class StepTable {
public:
    // Plain, so that the table's slots are not filled in before use.
    struct Entry {
        StepResult result;
        int seed, iteration;
    };

    // The step from t, recorded as the seed's iteration; visit, the entry
    // as it was before (its last seed and iteration), or an unkept entry.
    StepResult step(const Nurbs& c, const BezierSpan& s, int span, const AcGePoint3d& point, double t, int seed,
                    int iteration, Entry& visit)
    {
        const std::uint64_t key = bitsOf(t);
        size_t i = slotOf(key);
        for (; used_[i]; i = (i + 1) % kSlots)
            if (keys_[i] == key) {
                visit = entries_[i];
                entries_[i].seed = seed;
                entries_[i].iteration = iteration;
                return visit.result;
            }
        const StepResult r = newtonStep(c, s, span, point, t);
        visit = Entry{r, -1, -1};
        if (count_ < kSlots * 3 / 4) {
            used_[i] = true;
            keys_[i] = key;
            entries_[i] = Entry{r, seed, iteration};
            ++count_;
        }
        return r;
    }

private:
    static constexpr size_t kSlots = 256;
    static size_t slotOf(std::uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 56); }

    std::array<bool, kSlots> used_{};
    std::array<std::uint64_t, kSlots> keys_;
    std::array<Entry, kSlots> entries_;
    size_t count_ = 0;
};

// A piece lies inside the box of its control points (positive weights):
// one whose box is farther than tol cannot hold the point.
bool nearPiece(const BezierSpan& s, const AcGePoint3d& point, double tol)
{
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (const H4& h : s.cp) {
        const double c[3] = {h.x / h.w, h.y / h.w, h.z / h.w};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
    }
    const double p[3] = {point.x, point.y, point.z};
    bool near = true;
    for (int a = 0; a < 3; ++a)
        near = near && p[a] >= lo[a] - tol && p[a] <= hi[a] + tol;
    return near;
}

} // namespace

NearestParam nearestParam(const Nurbs& c, const std::vector<BezierSpan>& pieces, const AcGePoint3d& point,
                          double tol)
{
    NearestParam best{c.start(), INFINITY};
    for (const BezierSpan& s : pieces) {
        if (!nearPiece(s, point, tol))
            continue;
        StepTable table;
        const int span = findSpan(c, 0.5 * (s.u0 + s.u1));
        double lastT = NAN, lastD = NAN;
        for (int k = 0; k <= kSeedsPerPiece; ++k) {
            // path[i]: the parameter after i steps.
            double path[HostTol::kNewtonMaxIterations + 1];
            double t = path[0] = s.u0 + (s.u1 - s.u0) * k / kSeedsPerPiece;
            for (int it = 0; it < HostTol::kNewtonMaxIterations; ++it) {
                StepTable::Entry visit;
                const StepResult r = table.step(c, s, span, point, t, k, it, visit);
                if (visit.seed == k) {
                    // This seed started from t at an earlier iteration: it
                    // runs round that cycle (no step of which stops) until
                    // its iterations run out, and ends where the cycle has
                    // then brought it.
                    const int from = visit.iteration, period = it - from;
                    t = path[from + (HostTol::kNewtonMaxIterations - from) % period];
                    break;
                }
                if (r.kind == Step::kStuck)
                    break;
                t = path[it + 1] = r.next;
                if (r.kind == Step::kStill)
                    break;
            }
            // Neighbouring seeds often end on the same parameter.
            const double dd = bitsOf(t) == bitsOf(lastT) ? lastD : evalPoint(c, t, span).distanceTo(point);
            lastT = t;
            lastD = dd;
            if (dd < best.distance) {
                best.distance = dd;
                best.param = t;
            }
        }
    }
    return best;
}

} // namespace hostgeom

// Joining the shared stretches of two paths and reporting them by their
// ends; see path_meetings.h.
//
// Each stretch an element pair shares carries both paths' parameters at its
// ends. Two stretches are one where the first ends at the point where the
// second starts on both paths, and the second path runs the same way along
// both. Joining along the first path alone would be wrong where the second
// path folds back over the first: the stretch out and the stretch back would
// become one whose ends are the same point, and the turning point, inside
// it, would be lost.
#include "geometry/path_meetings.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "geometry/near_kept.h"
#include "geometry/scratch.h"
#include "host/tolerances.h"

namespace hostgeom {

namespace {

// A path that comes back to its start: a closed path, or a whole circle.
bool closesOnItself(const Path& p)
{
    return p.closed || (p.elements.size() == 1 && p.elements.front().full);
}

// Parameters of one path. On a path that closes on itself they repeat with
// its element count, the parameter at its end being the one at its start.
struct PathParams {
    double period = 0.0; // 0 on an open path

    explicit PathParams(const Path& p) : period(closesOnItself(p) ? double(p.elements.size()) : 0.0) {}

    // True when y is x, up to rounding and whole periods; shift is the
    // multiple of the period that brings y to x.
    bool same(double x, double y, double& shift) const
    {
        shift = 0.0;
        if (std::fabs(x - y) <= HostTol::kPathParamJoin)
            return true;
        if (!(period > 0.0))
            return false;
        shift = period * std::round((x - y) / period);
        return std::fabs(x - (y + shift)) <= HostTol::kPathParamJoin;
    }

    // True when t, or t moved by whole periods, lies between from and to
    // (which run either way); each of the two counts only when told.
    bool within(double t, double from, double to, bool withFrom, bool withTo) const
    {
        if (from > to) {
            std::swap(from, to);
            std::swap(withFrom, withTo);
        }
        auto in = [&](double u) { return (withFrom ? u >= from : u > from) && (withTo ? u <= to : u < to); };
        if (!(period > 0.0))
            return in(t);
        // From t's last repeat at or before from, on up to to.
        for (double u = t + period * std::floor((from - t) / period); u <= to; u += period)
            if (in(u))
                return true;
        return false;
    }
};

// Which way the second path runs along a stretch: 1 with the first, -1
// against it.
int direction(const Overlap& o) { return (o.tb1 > o.tb0) - (o.tb1 < o.tb0); }

// A stretch joined across element boundaries. On a first path that closes
// on itself, a stretch through its closing point is two of these: the one
// ending there is open at its end, the one starting there open at its start.
struct Stretch {
    Overlap o;
    bool openStart = false, openEnd = false;
};

void joinStretches(const Path& a, const PathParams& pb, std::vector<Overlap>& stretches,
                   std::vector<Stretch>& joined)
{
    constexpr double kJoin = HostTol::kPathParamJoin;
    // Along a, ties in a fixed order: the result does not depend on the
    // order in which the element pairs were visited.
    std::sort(stretches.begin(), stretches.end(), [](const Overlap& x, const Overlap& y) {
        return std::tie(x.ta0, x.ta1, x.tb0, x.tb1) < std::tie(y.ta0, y.ta1, y.tb0, y.tb1);
    });
    // The joined stretches by their end along a: a stretch can only continue
    // one that ends where it starts.
    std::multimap<double, size_t> ends;
    for (const Overlap& o : stretches) {
        bool continued = false;
        for (auto it = ends.lower_bound(o.ta0 - kJoin); it != ends.end() && it->first <= o.ta0 + kJoin; ++it) {
            Stretch& s = joined[it->second];
            double shift = 0.0;
            if (direction(s.o) != direction(o) || !pb.same(s.o.tb1, o.tb0, shift))
                continue;
            s.o.ta1 = std::max(s.o.ta1, o.ta1);
            s.o.tb1 = o.tb1 + shift;
            const size_t k = it->second;
            ends.erase(it);
            ends.emplace(s.o.ta1, k);
            continued = true;
            break;
        }
        if (!continued) {
            joined.push_back(Stretch{o});
            ends.emplace(o.ta1, joined.size() - 1);
        }
    }
    if (!closesOnItself(a))
        return;
    // Through the closing point of a: a stretch ending at a's end that a
    // stretch starting at a's start continues on b.
    const double na = double(a.elements.size());
    for (Stretch& last : joined) {
        if (last.o.ta1 < na - kJoin)
            continue;
        for (Stretch& first : joined) {
            double shift = 0.0;
            if (&first == &last || first.openStart || first.o.ta0 > kJoin || direction(first.o) != direction(last.o) ||
                !pb.same(last.o.tb1, first.o.tb0, shift))
                continue;
            last.openEnd = true;
            first.openStart = true;
            break;
        }
    }
}

} // namespace

void mergeMeetings(const Path& a, const Path& b, double tol, std::vector<Hit>& found,
                   std::vector<Overlap>& stretches, std::vector<Hit>& hits)
{
    hits.clear();
    // Sorted along a, ties by b: the order does not depend on the order in
    // which the pairs were visited.
    std::sort(found.begin(), found.end(),
              [](const Hit& x, const Hit& y) { return x.ta < y.ta || (x.ta == y.ta && x.tb < y.tb); });

    HOST_SCRATCH std::vector<Stretch> joined;
    joined.clear();
    const PathParams pb(b);
    if (!stretches.empty())
        joinStretches(a, pb, stretches, joined);

    auto pathPoint = [&](double t) {
        const size_t i = std::min(a.elements.size() - 1, size_t(std::max(0.0, std::floor(t))));
        return pointAt(a.elements[i], std::clamp(t - double(i), 0.0, 1.0));
    };
    // Inside a stretch on both paths, and not at one of its ends.
    auto insideShared = [&](const Hit& h) {
        for (const Stretch& s : joined) {
            const Overlap& o = s.o;
            const bool afterStart = s.openStart ? h.ta >= o.ta0 : h.ta > o.ta0;
            const bool beforeEnd = s.openEnd ? h.ta <= o.ta1 : h.ta < o.ta1;
            if (!afterStart || !beforeEnd || !pb.within(h.tb, o.tb0, o.tb1, s.openStart, s.openEnd))
                continue;
            if (!s.openStart && dist(h.p, pathPoint(o.ta0)) <= tol)
                continue;
            if (!s.openEnd && dist(h.p, pathPoint(o.ta1)) <= tol)
                continue;
            return true;
        }
        return false;
    };
    HOST_SCRATCH NearKept kept;
    kept.start(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const Hit& h = found[i];
        kept.prefetchAhead(i, found.size(), tol, [&](size_t j) { return std::make_pair(found[j].p.x, found[j].p.y); });
        if (!joined.empty() && insideShared(h))
            continue;
        const bool repeat = kept.any(
            hits.size(), h.p.x, h.p.y, tol, [&](size_t k) { return std::make_pair(hits[k].p.x, hits[k].p.y); },
            [&](size_t k) { return dist(hits[k].p, h.p) <= tol; });
        if (!repeat)
            hits.push_back(h);
    }
}

} // namespace hostgeom

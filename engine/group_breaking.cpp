// CDivData::BreakGroup: breaking one coplanar group in three phases
// (neighbours through a grid of the samples, intersection points, splitting),
// with a cancel checkpoint after each curve of each phase; and the
// intersection map that gathers the points of the second phase.
//
// The working data lives in locals, so a cancel (BreakAbortCode thrown from a
// checkpoint) frees it on the way out; pieces already moved to the output list
// and curves already added to the erase list stay there for the driver.
// Not here: sampling (curve_sampling.cpp), the grids (grid_index.cpp and
// neighbour_grid.cpp), the threaded set search over the second grid
// (neighbour_sets.cpp), the geometry of intersecting and splitting
// (intersect_split.cpp).
#include "engine/group_breaking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "engine/curve_sampling.h"
#include "engine/div_data.h"
#include "engine/grid_index.h"
#include "engine/intersect_split.h"
#include "engine/neighbour_grid.h"
#include "engine/neighbour_sets.h"
#include "engine/result_codes.h"

IntersectionMap::IntersectionMap(const std::vector<CSampledCurve>& records)
    : records_(records), start_(records.size() + 1, 0)
{
}

namespace {

std::uint64_t Bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool SameBits(const AcGePoint3d& a, const AcGePoint3d& b)
{
    return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

bool Finite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The hash key of an x and y: equal values give equal keys (0.0 and -0.0
// compare equal, and so share one).
struct XYKey {
    std::uint64_t x;
    std::uint64_t y;
    bool operator==(const XYKey& o) const { return x == o.x && y == o.y; }
};
XYKey KeyOf(const AcGePoint3d& p) { return {p.x == 0.0 ? 0 : Bits(p.x), p.y == 0.0 ? 0 : Bits(p.y)}; }
struct XYKeyHash {
    std::size_t operator()(const XYKey& k) const
    {
        std::uint64_t h = k.x * 0x9E3779B97F4A7C15ULL;
        h ^= (k.y + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

} // namespace

void IntersectionMap::Append(std::size_t record, const AcGePoint3dArray& points)
{
    for (const AcGePoint3d& p : points)
        arrivals_.push_back({static_cast<std::uint32_t>(record), p});
    if (arrivals_.size() >= kFoldAt && arrivals_.size() >= stored_.size())
        Fold();
}

void IntersectionMap::Fold()
{
    // The arrivals grouped by record, stably (a counting sort).
    const std::size_t records = records_.size();
    std::vector<std::size_t> arrivedStart(records + 1, 0);
    for (const Arrival& a : arrivals_)
        ++arrivedStart[a.record + 1];
    for (std::size_t r = 0; r < records; ++r)
        arrivedStart[r + 1] += arrivedStart[r];
    std::vector<AcGePoint3d> arrived(arrivals_.size());
    {
        std::vector<std::size_t> next(arrivedStart.begin(), arrivedStart.end() - 1);
        for (const Arrival& a : arrivals_)
            arrived[next[a.record]++] = a.point;
    }
    // Emptied, its room kept for the arrivals to come (Close frees it).
    arrivals_.clear();

    // Each record's list, then its new points in arrival order, each looked
    // up among the list's points with its x and y.
    std::vector<Stored> merged;
    merged.reserve(stored_.size() + arrived.size());
    std::vector<std::size_t> mergedStart(records + 1, 0);
    std::unordered_map<XYKey, std::size_t, XYKeyHash> firstOf;
    for (std::size_t r = 0; r < records; ++r) {
        const std::size_t base = merged.size();
        merged.insert(merged.end(), stored_.begin() + static_cast<std::ptrdiff_t>(start_[r]),
                      stored_.begin() + static_cast<std::ptrdiff_t>(start_[r + 1]));
        const std::size_t incoming = arrivedStart[r + 1] - arrivedStart[r];
        const bool hashed = merged.size() - base + incoming > kScanned;
        if (hashed) {
            firstOf.clear();
            for (std::size_t k = base; k < merged.size(); ++k)
                if (merged[k].point.x == merged[k].point.x && merged[k].point.y == merged[k].point.y)
                    firstOf.emplace(KeyOf(merged[k].point), k);
        }
        for (std::size_t j = arrivedStart[r]; j < arrivedStart[r + 1]; ++j) {
            const AcGePoint3d& p = arrived[j];
            const bool comparable = p.x == p.x && p.y == p.y;
            // The first stored point with p's x and y (exact comparison: the sort's).
            std::size_t first = merged.size();
            if (comparable && hashed) {
                const auto it = firstOf.find(KeyOf(p));
                if (it != firstOf.end())
                    first = it->second;
            } else if (comparable) {
                for (std::size_t k = base; k < merged.size(); ++k)
                    if (merged[k].point.x == p.x && merged[k].point.y == p.y) {
                        first = k;
                        break;
                    }
            }
            const bool finite = Finite(p);
            if (first < merged.size()) {
                if (!merged[first].mixed && finite && SameBits(merged[first].point, p))
                    continue; // a repeat that the thinning would remove
                merged[first].mixed = true;
            } else if (comparable && hashed) {
                firstOf.emplace(KeyOf(p), merged.size());
            }
            merged.push_back(Stored{p, !finite});
        }
        mergedStart[r + 1] = merged.size();
    }
    stored_.swap(merged);
    start_.swap(mergedStart);
}

void IntersectionMap::Reserve(std::size_t points) { arrivals_.reserve(std::min(points, kFoldAt)); }

void IntersectionMap::Close()
{
    Fold();
    // The room of the repeats left out, and of the arrivals, is given back
    // once, for the splitting phase (a fold before replaces the lists anyway).
    stored_.shrink_to_fit();
    std::vector<Arrival>().swap(arrivals_);
}

std::vector<std::size_t> IntersectionMap::InIdOrder() const
{
    std::vector<std::size_t> ordered;
    for (std::size_t r = 0; r + 1 < start_.size(); ++r)
        if (start_[r + 1] > start_[r])
            ordered.push_back(r);
    // A group of curves other than arcs and circles comes in id order
    // already; the test costs one pass over neighbouring ids.
    const auto less = [this](std::size_t a, std::size_t b) { return ObjectIdLess()(CurveOf(a), CurveOf(b)); };
    if (!std::is_sorted(ordered.begin(), ordered.end(), less))
        std::sort(ordered.begin(), ordered.end(), less);
    return ordered;
}

void IntersectionMap::PointsOf(std::size_t record, PointList& points) const
{
    points.clear();
    for (std::size_t k = start_[record]; k < start_[record + 1]; ++k)
        points.push_back(stored_[k].point);
}

const CopyRef& IntersectionMap::CurveOf(std::size_t record) const { return records_[record].Curve; }

void BreakCheckpoint()
{
    if (AbortRequested.load())
        throw BreakAbortCode;
}

namespace {

// The records in ascending id order of their curves (byId), and the place of
// each record in that order (rank). The ids of a group are distinct, so
// ranks order the curves exactly as their ids do, on plain integers.
struct IdOrder {
    std::vector<std::uint32_t> byId;
    std::vector<std::uint32_t> rank;
    // The curve of each rank, packed: read once per neighbour found.
    std::vector<CopyRef> curveOfRank;
};

IdOrder OrderById(const SampledCurveList& records)
{
    IdOrder order;
    order.byId.resize(records.size());
    std::iota(order.byId.begin(), order.byId.end(), 0U);
    const auto less = [&records](std::uint32_t a, std::uint32_t b) {
        return ObjectIdLess()(records[a].Curve, records[b].Curve);
    };
    // A group of curves other than arcs and circles comes in id order already.
    if (!std::is_sorted(order.byId.begin(), order.byId.end(), less))
        std::sort(order.byId.begin(), order.byId.end(), less);
    order.rank.resize(records.size());
    order.curveOfRank.reserve(records.size());
    for (std::size_t k = 0; k < order.byId.size(); ++k) {
        order.rank[order.byId[k]] = static_cast<std::uint32_t>(k);
        order.curveOfRank.push_back(records[order.byId[k]].Curve);
    }
    return order;
}

// The median of the records' radii that are positive: the radius that most
// queries of the group ask for. 0 when there is none.
double TypicalRadius(const SampledCurveList& records)
{
    std::vector<double> radii;
    radii.reserve(records.size());
    for (const CSampledCurve& record : records)
        if (record.Radius > 0.0 && std::isfinite(record.Radius))
            radii.push_back(record.Radius);
    if (radii.empty())
        return 0.0;
    const auto middle = radii.begin() + static_cast<std::ptrdiff_t>(radii.size() / 2);
    std::nth_element(radii.begin(), middle, radii.end());
    return *middle;
}

// Whether the neighbour search may skip the ring walk: it yields the same
// curves, and the walk would show no notice. True when every sample was
// collected and is finite (the walk's index then reports nothing, and every
// query finds at least its own sample) and every radius is positive.
bool SetSearchServes(const SampledCurveList& records, const std::vector<AcGePoint2d>& points,
                     std::size_t ranked)
{
    std::size_t samples = 0;
    for (const CSampledCurve& record : records) {
        if (!(record.Radius > 0.0))
            return false;
        samples += record.Samples.size();
    }
    if (samples != points.size() || ranked != points.size() || points.size() >= 0xFFFFFFFFu)
        return false;
    return std::all_of(points.begin(), points.end(),
                       [](const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

} // namespace

// Phase 1: for every record, the other curves whose samples lie within its
// radius of its own samples, each once and in ascending id order. Fills each
// record's Neighbours and, in parallel, the positions of their records.
//
// The neighbours are a set: B is A's neighbour when some sample of B lies
// within A's radius of some sample of A. Where that set can be had without
// the ring walk's lists (SetSearchServes), a CNeighbourGrid over the same
// translated points finds it, testing each candidate as the walk does, on
// a few threads for a large group (neighbour_sets.cpp); otherwise the
// group's CDividedIndex answers every query as the walk, in group order.
void FindNeighbours(SampledCurveList& records, NeighbourRecords& neighbourRecords)
{
    std::vector<AcGePoint2d> points;
    std::vector<CopyRef> owners;
    CollectSamplePoints(records, points, owners);
    // The id rank of the record of every owner: one record per curve, so a
    // rank names a curve as well as its id does, and repeats are removed and
    // the rest put in id order on plain integers.
    const IdOrder order = OrderById(records);
    std::vector<std::uint32_t> ownerRank;
    ownerRank.reserve(owners.size());
    for (std::size_t r = 0; r < records.size() && ownerRank.size() < owners.size(); ++r)
        ownerRank.insert(ownerRank.end(), std::min(records[r].Samples.size(), owners.size() - ownerRank.size()),
                         order.rank[r]);

    // Exactly one of the two searches is made.
    const bool bySet = SetSearchServes(records, points, ownerRank.size());
    std::unique_ptr<CDividedIndex> grid;
    std::unique_ptr<CNeighbourGrid> near;
    if (bySet) {
        // The translation the walk's index would make, by the same computation.
        TranslatePoints(&points, CDividedIndex::OriginOf(points));
        near = std::make_unique<CNeighbourGrid>(points, ownerRank, 0.5 * TypicalRadius(records));
    } else {
        grid = std::make_unique<CDividedIndex>(&points);
    }
    const auto keep = [&](std::size_t r, const std::uint32_t* ranks, std::size_t count) {
        CSampledCurve& record = records[r];
        record.Neighbours.clear();
        record.Neighbours.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            record.Neighbours.push_back(order.curveOfRank[ranks[k]]);
            neighbourRecords.records.push_back(order.byId[ranks[k]]);
            neighbourRecords.ranks.push_back(ranks[k]);
        }
        neighbourRecords.start.push_back(neighbourRecords.records.size());
        neighbourRecords.ownRank.push_back(order.rank[r]);
    };

    if (near) {
        NeighbourSets sets;
        FindNeighbourSets(records, points, *near, order.rank, sets);
        neighbourRecords.records.reserve(sets.ranks.size());
        neighbourRecords.ranks.reserve(sets.ranks.size());
        neighbourRecords.start.reserve(records.size() + 1);
        neighbourRecords.ownRank.reserve(records.size());
        for (std::size_t r = 0; r < records.size(); ++r)
            keep(r, sets.ranks.data() + sets.start[r], sets.start[r + 1] - sets.start[r]);
        return;
    }

    std::vector<AcGePoint2d> query;
    HitLists results;
    std::vector<std::uint32_t> found;
    // For each id rank, the last record that found its curve.
    std::vector<std::uint32_t> seenBy(records.size(), std::numeric_limits<std::uint32_t>::max());
    for (std::size_t r = 0; r < records.size(); ++r) {
        CSampledCurve& record = records[r];
        // The curves of the hits, by the id ranks of their records, each
        // once (most are found by several samples), then in rank order.
        found.clear();
        const std::uint32_t mark = static_cast<std::uint32_t>(r);
        seenBy[order.rank[r]] = mark;
        GetQueryPoints(record, query);
        grid->QueryPoints = &query;
        TranslatePoints(&query, grid->Origin);
        grid->QueryAll(results, record.Radius);
        for (const HitList& hits : results) {
            for (const std::int64_t pos : hits) {
                // The grid returns only positions of indexed points; one
                // outside the owner vector would be a fault of the index
                // and is skipped rather than trusted.
                if (pos < 0 || static_cast<std::size_t>(pos) >= ownerRank.size())
                    continue;
                const std::uint32_t owner = ownerRank[static_cast<std::size_t>(pos)];
                if (seenBy[owner] != mark) {
                    seenBy[owner] = mark;
                    found.push_back(owner);
                }
            }
        }
        std::sort(found.begin(), found.end());
        keep(r, found.data(), found.size());
        BreakCheckpoint();
    }
}

namespace {

// For each neighbour entry (record r, its neighbour n), the entry of r in
// n's list, or kNoEntry when n did not find r. One pass over the entries
// lists them by the curve they found (in ascending rank of the finder), and
// a merge of each record's list with those finders pairs them up: no search
// through another record's list per pair.
constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;

std::vector<std::uint32_t> ReverseEntries(const NeighbourRecords& nr)
{
    const std::size_t records = nr.ownRank.size();
    const std::size_t entries = nr.records.size();
    std::vector<std::uint32_t> recordOfRank(records);
    for (std::size_t r = 0; r < records; ++r)
        recordOfRank[nr.ownRank[r]] = static_cast<std::uint32_t>(r);
    // finders[findStart[n] ...]: the entries that name n, with the rank of
    // the record that holds each, by that rank.
    struct Finder {
        std::uint32_t entry;
        std::uint32_t rank;
    };
    std::vector<std::size_t> findStart(records + 1, 0);
    for (const std::uint32_t n : nr.records)
        ++findStart[n + 1];
    for (std::size_t n = 0; n < records; ++n)
        findStart[n + 1] += findStart[n];
    std::vector<Finder> finders(entries);
    {
        std::vector<std::size_t> next(findStart.begin(), findStart.end() - 1);
        for (std::size_t q = 0; q < records; ++q) {
            const std::uint32_t r = recordOfRank[q];
            for (std::size_t e = nr.start[r]; e < nr.start[r + 1]; ++e)
                finders[next[nr.records[e]]++] = Finder{static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(q)};
        }
    }
    std::vector<std::uint32_t> reverse(entries, kNoEntry);
    for (std::size_t n = 0; n < records; ++n) {
        // n's own entries, ascending by the rank of the curve found, against
        // the entries that found n, ascending by the rank of their finder.
        std::size_t e = nr.start[n];
        std::size_t f = findStart[n];
        while (e < nr.start[n + 1] && f < findStart[n + 1]) {
            if (nr.ranks[e] < finders[f].rank) {
                ++e;
            } else if (finders[f].rank < nr.ranks[e]) {
                ++f;
            } else {
                reverse[e] = finders[f].entry;
                ++e;
                ++f;
            }
        }
    }
    return reverse;
}

} // namespace

// Phase 2: every curve with each of its neighbours; both curves of a pair
// receive the points, the first curve's list first.
//
// A pair found from both sides is intersected once. The host's intersection
// puts its two curves in one order of its own before it computes, so the
// turn of the second curve would get the same points, in the same order, bit
// for bit: the points of the first turn are kept for it and handed to both
// curves again then, as a second intersection would. A first turn whose
// intersection failed (its notice shown) leaves the second turn to try again.
void CollectIntersections(const SampledCurveList& records, const NeighbourRecords& neighbourRecords,
                          IntersectionMap& found)
{
    // What the first turn of a pair left for the second, at the second's
    // entry (read in turn then, where the first turn's entry lies anywhere):
    // no point (kNowhere), a failure (kAgain), or where its points are kept
    // (keptAt, keptCount).
    constexpr std::uint32_t kNowhere = 0xFFFFFFFEu;
    constexpr std::uint32_t kAgain = 0xFFFFFFFDu;
    const std::vector<std::size_t>& start = neighbourRecords.start;
    const std::vector<std::uint32_t> reverse = ReverseEntries(neighbourRecords);
    std::vector<std::uint32_t> keptAt(neighbourRecords.records.size(), kNowhere);
    std::vector<std::uint32_t> keptCount(neighbourRecords.records.size(), 0);
    std::vector<AcGePoint3d> kept;
    std::size_t lastAt = 0;
    std::size_t lastCount = 0;
    // About as many points arrive as there are entries (four per crossing
    // of two lines, found from both sides); the room is made once.
    found.Reserve(neighbourRecords.records.size());
    // The points of one pair; its storage serves every pair.
    AcGePoint3dArray points;
    // The kept points of the second turns a few entries ahead are loaded
    // while this one is intersected.
    constexpr std::size_t kAhead = 8;
    const std::size_t entries = neighbourRecords.records.size();
    for (std::size_t r = 0; r < records.size(); ++r) {
        const CSampledCurve& record = records[r];
        for (std::size_t k = 0; k < record.Neighbours.size(); ++k) {
            const std::size_t entry = start[r] + k;
#if defined(__GNUC__)
            if (entry + kAhead < entries && keptAt[entry + kAhead] < kept.size())
                __builtin_prefetch(kept.data() + keptAt[entry + kAhead]);
#endif
            const std::uint32_t n = neighbourRecords.records[entry];
            const std::uint32_t back = reverse[entry];
            const std::uint32_t left = back != kNoEntry && n < r ? keptAt[entry] : kAgain;
            if (left == kNowhere)
                continue;
            if (left != kAgain) {
                points.setLogicalLength(0);
                for (std::uint32_t j = 0; j < keptCount[entry]; ++j)
                    points.append(kept[left + j]);
            } else {
                const bool done = IntersectCopiesInto(record.Curve, record.Neighbours[k], points);
                if (back != kNoEntry && n > r) {
                    // n found r too, and its turn is to come: keep the points
                    // for it (the last pair's block again when they repeat it,
                    // as every pair of identical curves does).
                    const std::size_t count = static_cast<std::size_t>(points.length());
                    const bool repeat = !kept.empty() && done && count > 0 && lastCount == count &&
                                        std::equal(points.begin(), points.end(), kept.begin() + lastAt,
                                                   [](const AcGePoint3d& a, const AcGePoint3d& b) {
                                                       return SameBits(a, b);
                                                   });
                    if (!done) {
                        keptAt[back] = kAgain;
                    } else if (count == 0) {
                        keptAt[back] = kNowhere;
                    } else {
                        if (!repeat) {
                            lastAt = kept.size();
                            lastCount = count;
                            kept.insert(kept.end(), points.begin(), points.end());
                        }
                        keptAt[back] = static_cast<std::uint32_t>(lastAt);
                        keptCount[back] = static_cast<std::uint32_t>(count);
                    }
                }
            }
            if (points.isEmpty())
                continue;
            found.Append(r, points);
            found.Append(n, points);
        }
        BreakCheckpoint();
    }
    found.Close();
}

namespace {


// Phase 3: each curve that got points, in ascending id order, split at them.
void SplitAll(const IntersectionMap& found, OutputList& output, EraseQueue& eraseList)
{
    PointList points;
    // Emptied by each split; its storage serves every curve.
    PieceList pieces;
    for (const std::size_t r : found.InIdOrder()) {
        const CopyRef& curve = found.CurveOf(r);
        found.PointsOf(r, points);
        SortPointsXY(points);
        UniquePointsWithinTol(points);
        SplitCurveAtPoints(curve.Copy, points, pieces);
        if (!pieces.empty()) {
            eraseList.push_back(curve);
            for (std::unique_ptr<AcDbEntity>& piece : pieces)
                output.push_back(CPiece{std::move(piece), curve.SourceId});
        }
        BreakCheckpoint();
    }
}

} // namespace

int CDivData::BreakGroup(const GroupList& group, OutputList& output, EraseQueue& eraseList)
{
    GroupSize = static_cast<Adesk::Int32>(group.size());
    SampleDivisor = std::pow(static_cast<double>(GroupSize), 0.1) + 6.0;

    SampledCurveList records;
    BuildSampledCurves(group, records);
    NeighbourRecords neighbourRecords;
    FindNeighbours(records, neighbourRecords);
    IntersectionMap found(records);
    CollectIntersections(records, neighbourRecords, found);
    SplitAll(found, output, eraseList);
    return ResultOk;
}

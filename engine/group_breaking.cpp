// CDivData::BreakGroup: breaking one coplanar group in three phases
// (neighbours through the grid index, intersection points, splitting), with a
// cancel checkpoint after each curve of each phase.
//
// The working data lives in locals, so a cancel (BreakAbortCode thrown from a
// checkpoint) frees it on the way out; pieces already moved to the output list
// and curves already added to the erase list stay there for the driver.
// Not here: sampling (curve_sampling.cpp), the grid (grid_index.cpp), the
// geometry of intersecting and splitting (intersect_split.cpp).
#include "engine/group_breaking.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

#include "engine/curve_sampling.h"
#include "engine/div_data.h"
#include "engine/grid_index.h"
#include "engine/intersect_split.h"
#include "engine/result_codes.h"

IntersectionMap::IntersectionMap(const std::vector<CSampledCurve>& records) : records_(records) {}

void IntersectionMap::Reserve(std::size_t points) { arrivals_.reserve(points); }

void IntersectionMap::Append(std::size_t record, const AcGePoint3dArray& points)
{
    for (const AcGePoint3d& p : points)
        arrivals_.push_back({static_cast<std::uint32_t>(record), p});
}

void IntersectionMap::Close()
{
    // A counting sort by record: stable, so each curve keeps its arrival order.
    start_.assign(records_.size() + 1, 0);
    for (const Arrival& a : arrivals_)
        ++start_[a.record + 1];
    for (std::size_t r = 0; r < records_.size(); ++r)
        start_[r + 1] += start_[r];
    std::vector<std::size_t> next(start_.begin(), start_.end() - 1);
    grouped_.resize(arrivals_.size());
    for (const Arrival& a : arrivals_)
        grouped_[next[a.record]++] = a.point;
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
    points.assign(grouped_.begin() + static_cast<std::ptrdiff_t>(start_[record]),
                  grouped_.begin() + static_cast<std::ptrdiff_t>(start_[record + 1]));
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
    for (std::size_t k = 0; k < order.byId.size(); ++k)
        order.rank[order.byId[k]] = static_cast<std::uint32_t>(k);
    return order;
}

// The records of every record's neighbours, in the order of its Neighbours:
// one flat list, record r's stretch from start[r] to start[r + 1].
struct NeighbourRecords {
    std::vector<std::uint32_t> records;
    std::vector<std::size_t> start{0};
};

// Phase 1: for every record, the other curves whose samples lie within its
// radius of its own samples, each once and in ascending id order. Fills each
// record's Neighbours and, in parallel, the positions of their records.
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

    CDividedIndex grid(&points);
    std::vector<AcGePoint2d> query;
    HitLists results;
    std::vector<std::uint32_t> found;
    // For each id rank, the last record that found its curve.
    std::vector<std::uint32_t> seenBy(records.size(), std::numeric_limits<std::uint32_t>::max());

    for (std::size_t r = 0; r < records.size(); ++r) {
        CSampledCurve& record = records[r];
        GetQueryPoints(record, query);
        grid.QueryPoints = &query;
        TranslatePoints(&query, grid.Origin);
        grid.QueryAll(results, record.Radius);

        // The curves of the hits, by the id ranks of their records, each
        // once (most are found by several samples), then in rank order.
        found.clear();
        const std::uint32_t own = order.rank[r];
        seenBy[own] = static_cast<std::uint32_t>(r);
        for (const HitList& hits : results) {
            for (const std::int64_t pos : hits) {
                // The grid returns only positions of indexed points; one
                // outside the owner vector would be a fault of the index and
                // is skipped rather than trusted.
                if (pos < 0 || static_cast<std::size_t>(pos) >= ownerRank.size())
                    continue;
                const std::uint32_t owner = ownerRank[static_cast<std::size_t>(pos)];
                if (seenBy[owner] != r) {
                    seenBy[owner] = static_cast<std::uint32_t>(r);
                    found.push_back(owner);
                }
            }
        }
        std::sort(found.begin(), found.end());
        record.Neighbours.clear();
        record.Neighbours.reserve(found.size());
        for (const std::uint32_t rank : found) {
            const std::uint32_t n = order.byId[rank];
            record.Neighbours.push_back(records[n].Curve);
            neighbourRecords.records.push_back(n);
        }
        neighbourRecords.start.push_back(neighbourRecords.records.size());
        BreakCheckpoint();
    }
}

// Phase 2: every curve with each of its neighbours; both curves of a pair
// receive the points. A pair found from both sides is intersected twice.
void CollectIntersections(const SampledCurveList& records, const NeighbourRecords& neighbourRecords,
                          IntersectionMap& found)
{
    // Two lines meet at one point at most, which both of them receive: room
    // for that spares the buffer's regrowth in most drawings.
    std::size_t pairs = 0;
    for (const CSampledCurve& record : records)
        pairs += record.Neighbours.size();
    found.Reserve(2 * pairs);
    // The points of one pair; its storage serves every pair.
    AcGePoint3dArray points;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const CSampledCurve& record = records[r];
        for (std::size_t k = 0; k < record.Neighbours.size(); ++k) {
            IntersectCopiesInto(record.Curve, record.Neighbours[k], points);
            if (points.isEmpty())
                continue;
            found.Append(r, points);
            found.Append(neighbourRecords.records[neighbourRecords.start[r] + k], points);
        }
        BreakCheckpoint();
    }
    found.Close();
}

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

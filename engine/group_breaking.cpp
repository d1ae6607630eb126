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

#include "engine/curve_sampling.h"
#include "engine/div_data.h"
#include "engine/grid_index.h"
#include "engine/intersect_split.h"
#include "engine/result_codes.h"

void BreakCheckpoint()
{
    if (AbortRequested.load())
        throw BreakAbortCode;
}

namespace {

// Phase 1: for every record, the other curves whose samples lie within its
// radius of its own samples, each once and in ascending id order.
void FindNeighbours(SampledCurveList& records)
{
    std::vector<AcGePoint2d> points;
    std::vector<CopyRef> owners;
    CollectSamplePoints(records, points, owners);
    CDividedIndex grid(&points);
    std::vector<AcGePoint2d> query;
    HitLists results;

    for (CSampledCurve& record : records) {
        GetQueryPoints(record, query);
        grid.QueryPoints = &query;
        TranslatePoints(&query, grid.Origin);
        grid.QueryAll(results, record.Radius);

        std::vector<CopyRef> neighbours;
        const AcDbObjectId self = record.Curve.SourceId;
        for (const HitList& hits : results) {
            for (const std::int64_t pos : hits) {
                // The grid returns only positions of indexed points; one
                // outside the owner vector would be a fault of the index and
                // is skipped rather than trusted.
                if (pos < 0 || static_cast<std::size_t>(pos) >= owners.size())
                    continue;
                const CopyRef& owner = owners[static_cast<std::size_t>(pos)];
                if (!c5ObjIdIsEqualTo(owner.SourceId, self))
                    neighbours.push_back(owner);
            }
        }
        std::sort(neighbours.begin(), neighbours.end(), ObjectIdLess());
        neighbours.erase(std::unique(neighbours.begin(), neighbours.end(),
                                     [](const CopyRef& a, const CopyRef& b) {
                                         return c5ObjIdIsEqualTo(a.SourceId, b.SourceId);
                                     }),
                         neighbours.end());
        record.Neighbours = std::move(neighbours);
        BreakCheckpoint();
    }
}

// Phase 2: every curve with each of its neighbours; both curves of a pair
// receive the points. A pair found from both sides is intersected twice.
void CollectIntersections(const SampledCurveList& records, IntersectionMap& found)
{
    for (const CSampledCurve& record : records) {
        for (const CopyRef& neighbour : record.Neighbours) {
            std::unique_ptr<PointList> points;
            IntersectCopies(record.Curve, neighbour, points);
            if (!points)
                continue;
            PointList& mine = found[record.Curve];
            mine.insert(mine.end(), points->begin(), points->end());
            PointList& theirs = found[neighbour];
            theirs.insert(theirs.end(), points->begin(), points->end());
        }
        BreakCheckpoint();
    }
}

// Phase 3: each curve that got points, in ascending id order, split at them.
void SplitAll(IntersectionMap& found, OutputList& output, EraseQueue& eraseList)
{
    for (auto& [curve, points] : found) {
        SortPointsXY(points);
        UniquePointsWithinTol(points);
        PieceList pieces;
        SplitCurveAtPoints(curve.Copy, points, pieces);
        if (!pieces.empty()) {
            eraseList.push_back(curve);
            for (std::unique_ptr<AcDbEntity>& piece : pieces)
                output.push_back(CPiece{std::move(piece), curve.SourceId});
        }
        PointList().swap(points);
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
    FindNeighbours(records);
    IntersectionMap found;
    CollectIntersections(records, found);
    SplitAll(found, output, eraseList);
    return ResultOk;
}

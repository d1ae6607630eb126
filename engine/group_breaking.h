// The working types of breaking one coplanar group (CDivData::BreakGroup,
// declared in div_data.h): the points found for each curve of the group, and
// the group's first two phases, which the tests also run on their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"

struct CSampledCurve;
using SampledCurveList = std::vector<CSampledCurve>;

// Curve -> the points found on it, in the order they arrived. A curve that
// got no point has no entry; the entries are visited in ascending id order.
//
// A curve is named by the position of its record in the group's record list.
// A point that arrives bit for bit equal to one that the curve's list already
// holds is not stored again, as long as every point of the list with the same
// x and y is that same point: the exact sort by x and y then puts the copies
// side by side, and the tolerant thinning of the splitting phase would remove
// the later ones whatever it kept before them. So identical curves, whose
// every pair reports the same overlap ends, do not fill the lists with
// copies. Points with a coordinate that is not finite are always stored.
//
// The points arrive in one buffer (a write in arrival order, whichever curve
// they belong to); now and then, and at Close, the buffer is folded into the
// curves' lists, curve by curve, which leaves out the repeats exactly as if
// each point had been looked at on arrival.
class IntersectionMap {
public:
    explicit IntersectionMap(const std::vector<CSampledCurve>& records);

    // Makes room for about this many arrivals (up to a fold's worth).
    void Reserve(std::size_t points);
    // Appends the points to the list of the record's curve.
    void Append(std::size_t record, const AcGePoint3dArray& points);
    // Call once, after the last Append.
    void Close();
    // The records that have points, in ascending ObjectIdLess order of their
    // curves (after Close).
    std::vector<std::size_t> InIdOrder() const;
    // The record's points in arrival order, less the repeats left out
    // (after Close).
    void PointsOf(std::size_t record, PointList& points) const;
    const CopyRef& CurveOf(std::size_t record) const;
    // The points held in all, after Close (for the tests).
    std::size_t StoredCount() const { return stored_.size(); }

private:
    struct Arrival {
        std::uint32_t record;
        AcGePoint3d point;
    };
    // One stored point; `mixed` (on the first point of its x and y only)
    // when the list holds another point with that x and y.
    struct Stored {
        AcGePoint3d point;
        bool mixed;
    };
    // A list of up to this many points is searched point by point; a longer
    // one through a hash index.
    static constexpr std::size_t kScanned = 64;
    // The buffer is folded when it holds this many points and at least as
    // many as the lists: the folds cost a bounded multiple of the arrivals.
    static constexpr std::size_t kFoldAt = std::size_t{1} << 20;

    // Folds the buffer into the lists.
    void Fold();

    const std::vector<CSampledCurve>& records_;
    std::vector<Arrival> arrivals_;
    // The points of record r are stored_[start_[r]] to stored_[start_[r + 1] - 1].
    std::vector<Stored> stored_;
    std::vector<std::size_t> start_;
};

// Throws BreakAbortCode when AbortRequested is set.
void BreakCheckpoint();

// The records of every record's neighbours, in the order of its Neighbours:
// one flat list, record r's stretch from start[r] to start[r + 1].
struct NeighbourRecords {
    std::vector<std::uint32_t> records;
    // The id rank of each of them (ascending within each record's stretch),
    // and of each record itself.
    std::vector<std::uint32_t> ranks;
    std::vector<std::uint32_t> ownRank;
    std::vector<std::size_t> start{0};
};

// The first two phases of CDivData::BreakGroup, each with its checkpoint
// after every record. FindNeighbours fills every record's Neighbours (each
// curve once, in ascending id order) and, in parallel, neighbourRecords;
// CollectIntersections gives every curve that meets a neighbour its points.
void FindNeighbours(SampledCurveList& records, NeighbourRecords& neighbourRecords);
void CollectIntersections(const SampledCurveList& records, const NeighbourRecords& neighbourRecords,
                          IntersectionMap& found);

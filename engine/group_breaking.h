// The working types of breaking one coplanar group (CDivData::BreakGroup,
// declared in div_data.h): the points found for each curve of the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"

struct CSampledCurve;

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
class IntersectionMap {
public:
    explicit IntersectionMap(const std::vector<CSampledCurve>& records);

    // Appends the points to the list of the record's curve.
    void Append(std::size_t record, const AcGePoint3dArray& points);
    // Call once, after the last Append.
    void Close();
    // The records that have points, in ascending ObjectIdLess order of their
    // curves (after Close).
    std::vector<std::size_t> InIdOrder() const;
    // The record's points in arrival order, less the repeats left out.
    void PointsOf(std::size_t record, PointList& points) const;
    const CopyRef& CurveOf(std::size_t record) const;
    // The points held in all (for the tests).
    std::size_t StoredCount() const;

private:
    // One stored point; `mixed` (on the first point of its x and y only)
    // when the list holds another point with that x and y.
    struct Stored {
        AcGePoint3d point;
        bool mixed;
    };
    // Beyond this many points, a list is searched through the hash index.
    static constexpr std::size_t kScanned = 16;

    void Add(std::size_t record, const AcGePoint3d& p);

    const std::vector<CSampledCurve>& records_;
    std::vector<std::vector<Stored>> lists_;
    // (record, x, y) -> position of the first point with that x and y, for
    // the lists longer than kScanned.
    struct Key {
        std::uint64_t record;
        std::uint64_t x;
        std::uint64_t y;
        bool operator==(const Key& o) const { return record == o.record && x == o.x && y == o.y; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, std::uint32_t, KeyHash> firstOf_;
};

// Throws BreakAbortCode when AbortRequested is set.
void BreakCheckpoint();

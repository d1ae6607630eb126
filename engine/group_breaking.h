// The working types of breaking one coplanar group (CDivData::BreakGroup,
// declared in div_data.h): the points found for each curve of the group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"

struct CSampledCurve;

// Curve -> the points found on it, in the order they arrived. A curve that
// got no point has no entry; the entries are visited in ascending id order.
//
// A curve is named by the position of its record in the group's record list.
// The points are kept in one buffer in arrival order while the intersection
// phase runs (one append per pair that meets, no list per curve), then
// grouped by curve, stably, before the splitting phase reads them.
class IntersectionMap {
public:
    explicit IntersectionMap(const std::vector<CSampledCurve>& records);

    // Room for this many points in all (a guess; more still fit).
    void Reserve(std::size_t points);
    // Appends the points to the list of the record's curve.
    void Append(std::size_t record, const AcGePoint3dArray& points);
    // Groups the points by curve; call once, after the last Append.
    void Close();
    // The records that have points, in ascending ObjectIdLess order of their
    // curves (after Close).
    std::vector<std::size_t> InIdOrder() const;
    // The record's points in arrival order (after Close).
    void PointsOf(std::size_t record, PointList& points) const;
    const CopyRef& CurveOf(std::size_t record) const;

private:
    struct Arrival {
        std::uint32_t record;
        AcGePoint3d point;
    };
    const std::vector<CSampledCurve>& records_;
    std::vector<Arrival> arrivals_;
    // After Close: the points of record r are grouped_[start_[r]] to
    // grouped_[start_[r + 1] - 1].
    std::vector<AcGePoint3d> grouped_;
    std::vector<std::size_t> start_;
};

// Throws BreakAbortCode when AbortRequested is set.
void BreakCheckpoint();

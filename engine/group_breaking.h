// The working types of breaking one coplanar group (CDivData::BreakGroup,
// declared in div_data.h): the points found for each curve of the group.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"

struct CSampledCurve;

// Curve -> the points found on it, in the order they arrived. A curve that
// got no point has no entry; the entries are visited in ascending id order.
//
// A curve is named by its position in the group's record list, so that the
// intersection phase, which looks a curve up twice for every pair that
// meets, reaches its list directly; the id order is made once, for the
// splitting phase.
class IntersectionMap {
public:
    explicit IntersectionMap(const std::vector<CSampledCurve>& records);

    // The list of the record's curve; the entry is made on first use.
    PointList& PointsOf(std::size_t record);
    // The records that have an entry, in ascending ObjectIdLess order of
    // their curves.
    std::vector<std::size_t> InIdOrder() const;
    const CopyRef& CurveOf(std::size_t record) const;
    PointList& PointsAt(std::size_t record) { return points_[record]; }
    std::size_t size() const { return entries_.size(); }

private:
    const std::vector<CSampledCurve>& records_;
    std::vector<PointList> points_;
    std::vector<char> present_;
    std::vector<std::size_t> entries_;
};

// Throws BreakAbortCode when AbortRequested is set.
void BreakCheckpoint();

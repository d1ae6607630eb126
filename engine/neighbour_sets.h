// The set search of the neighbour phase: for every record of a group, the
// curves with a sample within the record's radius of one of its samples,
// found through a CNeighbourGrid and spread over a few threads.
//
// Each record's set depends on nothing but the grid and its own samples, so
// the records are queried in any order and by any thread, and the sets come
// out the same: in the order of the records, each set once per curve and in
// ascending rank. The records are queried in the order of the grid's cells
// (neighbouring queries then read neighbouring entries), in as many
// contiguous runs of that order as there are threads.
//
// Not here: the ring walk over CDividedIndex, which shows notices and so
// stays on the engine thread in group order (group_breaking.cpp), and the
// lists handed to the later phases.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/neighbour_grid.h"
#include "host/ge.h"

struct CSampledCurve;
using SampledCurveList = std::vector<CSampledCurve>;

// Every record's set: the ranks of record r at ranks[start[r]] to
// ranks[start[r + 1] - 1], ascending.
struct NeighbourSets {
    std::vector<std::uint32_t> ranks;
    std::vector<std::size_t> start;
};

// Fills sets for the records. points holds every record's samples in record
// order, translated as the grid's points were; rankOf[r] is record r's tag in
// the grid (its curve's rank; ranks run from 0 to records.size() - 1).
// Every record's radius must be positive. A record whose query finds
// AbortRequested set afterwards ends the search of its thread and the others
// at their next record, and then BreakAbortCode is thrown on the calling
// thread; what a thread throws (memory running out) is thrown there too.
// Worker threads are made only for groups large enough to repay them; when
// the system makes none, the calling thread does their share.
void FindNeighbourSets(const SampledCurveList& records, const std::vector<AcGePoint2d>& points,
                       const CNeighbourGrid& grid, const std::vector<std::uint32_t>& rankOf, NeighbourSets& sets);

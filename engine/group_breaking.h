// The working types of breaking one coplanar group (CDivData::BreakGroup,
// declared in div_data.h): the points found for each curve of the group.
#pragma once

#include <map>

#include "engine/break_lists.h"
#include "engine/copy_map.h"

// Curve -> the points found on it, in the order they arrived. A curve that
// got no point has no entry; the splitting runs in ascending id order.
using IntersectionMap = std::map<CopyRef, PointList, ObjectIdLess>;

// Throws BreakAbortCode when AbortRequested is set.
void BreakCheckpoint();

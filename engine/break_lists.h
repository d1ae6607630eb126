// The working lists that the break driver hands from stage to stage.
//
// Only the ends of these lists change while a run goes on (the pending list
// also loses entries in place when they are grouped), so they are vectors and
// deques rather than linked lists.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "engine/copy_map.h"
#include "host/ge.h"

// Copies not yet grouped: arcs and circles at the front, the rest behind.
using PendingList = std::deque<CopyRef>;
// One coplanar group, in pending order with its seed first.
using GroupList = std::vector<CopyRef>;
// Curves that were split in this run, in the order they were split.
using EraseQueue = std::deque<CopyRef>;
// Points found on one curve, in the order they were found.
using PointList = std::vector<AcGePoint3d>;

// One piece cut from a copy, with the id of the source entity it replaces.
// The source id lets the driver keep a source whose piece could not be
// appended, so that erasing it loses no part of the drawing.
struct CPiece {
    std::unique_ptr<AcDbEntity> Entity;
    AcDbObjectId SourceId;
};
// The pieces of the group under way, owned until AppendToBlock takes them.
using OutputList = std::vector<CPiece>;

// Where two curves of a group meet, and cutting one curve at its points.
//
// All of it runs on the engine thread on in-memory copies lying on the world
// XY plane; nothing here opens a drawing object or takes a document lock. The
// geometry is the host's own (intersectWith, getParamAtPoint, getSplitCurves);
// this file decides which points become cuts.
#pragma once

#include <memory>
#include <vector>

#include "engine/break_lists.h"
#include "engine/copy_map.h"
#include "host/db_curves.h"

// Points by x, then by y for equal x, compared exactly; z takes no part.
struct PointXYLess {
    bool operator()(const AcGePoint3d& a, const AcGePoint3d& b) const
    {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};

// The pieces of one split: new entities in no database, owned by the holder.
using PieceList = std::vector<std::unique_ptr<AcDbEntity>>;

// Intersects the two copies (neither extended). points is set to a new list
// when they meet, and left null otherwise. Returns ResultOk; an exception
// gives the notice "Error 17.004".
int IntersectCopies(const CopyRef& first, const CopyRef& second, std::unique_ptr<PointList>& points);
// The same intersection into the caller's array, emptied first, whose
// storage serves pair after pair: it ends holding the points that
// IntersectCopies would put in a new list, and nothing where that gives none.
// False when the host's intersection threw (its notice shown).
bool IntersectCopiesInto(const CopyRef& first, const CopyRef& second, AcGePoint3dArray& found);

// Stable sort by PointXYLess.
void SortPointsXY(PointList& points);
// Removes each point equal (within the global tolerance) to the last point
// kept before it. Expects a sorted list.
void UniquePointsWithinTol(PointList& points);

// Cuts the curve at its points under the rule of its exact class (open
// curves drop points at their ends and split at one parameter; closed ones
// keep them and need two). pieces ends empty unless the curve was split.
int SplitCurveAtPoints(const AcDbEntity* curve, PointList& points, PieceList& pieces);
// Removes every point equal to the curve's start or end point.
int RemoveEndPoints(const AcDbCurve* curve, PointList& points);
// Appends the parameters of the points that lie on the curve, then sorts
// the whole list ascending (repeats kept).
int PointsToParams(const AcDbCurve* curve, const PointList& points, std::vector<double>& params);

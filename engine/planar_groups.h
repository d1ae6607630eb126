// Planar grouping of the pending copies and the alignment of a group's plane
// with the world XY plane.
//
// Engine thread only; copies and pieces belong to no database, so no lock is
// taken. The group plane's origin is what the alignment maps onto the world
// origin: a line's start point, an arc's or circle's centre, and for a
// polyline or spline the point of its plane nearest to the world origin.
#pragma once

#include "engine/break_lists.h"
#include "host/db_entity.h"

// Handed to TakeCoplanarGroup for every group: both the equal-point and the
// equal-vector value of the coplanarity test (drawing units / unit normals).
constexpr double CoplanarTolerance = 1e-4;

// Drops the pending copies without a plane. ResultNothingPending when the list
// was empty on entry, else ResultOk.
int RemoveNonPlanar(PendingList& pending);
// Moves the next coplanar group from pending into group (its seed first, the
// rest in pending order) and sets plane from the seed. Returns the number of
// members after the seed, or ResultNothingPending when nothing planar is left
// (group and plane are then left as they were).
int TakeCoplanarGroup(PendingList& pending, GroupList& group, AcGePlane& plane, double tolerance);
// The plane of one copy, by its class. Returns ResultOk.
int GetCurvePlane(const AcDbEntity* copy, AcGePlane& plane);
// Transforms the entity from the plane's coordinate system onto the world XY
// plane's, and back. Both return ResultOk; the way back shows "Error #886-07"
// on an exception.
int AlignToXYPlane(AcDbEntity* copy, const AcGePlane& plane);
int AlignFromXYPlane(AcDbEntity* piece, const AcGePlane& plane);

// The same with the matrix made once for a whole group (the matrices of
// AlignToXYPlane and AlignFromXYPlane for the plane).
AcGeMatrix3d ToXYPlaneMatrix(const AcGePlane& plane);
AcGeMatrix3d FromXYPlaneMatrix(const AcGePlane& plane);
int AlignToXYPlane(AcDbEntity* copy, const AcGeMatrix3d& toXY);
int AlignFromXYPlane(AcDbEntity* piece, const AcGeMatrix3d& fromXY);

// Planar grouping and alignment. See planar_groups.h.
//
// Every later member of a group is tested against the plane of the group's
// first copy, never against other members, so a group cannot drift.
#include "engine/planar_groups.h"

#include <algorithm>

#include "engine/result_codes.h"
#include "host/db_curves.h"
#include "shell/notice.h"

// Erases every entry whose getPlane call fails or reports kNonPlanar and keeps the rest in their
// order; a linear curve passes too. ResultOk comes back even when nothing is left, so a caller
// must look at pending again.
int RemoveNonPlanar(PendingList& pending)
{
    if (pending.empty())
        return ResultNothingPending;
    // Scratch output for getPlane; only the planarity is used here.
    AcGePlane plane;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&plane](const CopyRef& entry) {
                                     AcDb::Planarity planarity = AcDb::kNonPlanar;
                                     const Acad::ErrorStatus es = entry.Copy->getPlane(plane, planarity);
                                     return es != Acad::eOk || planarity == AcDb::kNonPlanar;
                                 }),
                  pending.end());
    return ResultOk;
}

// Takes the front copy's plane and moves every copy coplanar with it into group; the others stay
// pending, in order. For planes z = 0, z = 5, z = 0, the first call groups the first and third and
// returns 1, the next takes the second and returns 0. A call that gets past the empty checks
// removes at least one entry, so repeated calls end.
int TakeCoplanarGroup(PendingList& pending, GroupList& group, AcGePlane& plane, double tolerance)
{
    RemoveNonPlanar(pending);
    if (pending.empty())
        return ResultNothingPending;
    group.clear();
    GetCurvePlane(pending.front().Copy, plane);
    group.push_back(pending.front());
    pending.pop_front();

    AcGeTol tol;
    // One number serves as both the distance between points and the deviation between normals.
    tol.setEqualPoint(tolerance);
    tol.setEqualVector(tolerance);
    // Counts the members that joined the first, so the group's size is count + 1.
    int count = 0;
    PendingList rest;
    AcGePlane other;
    for (const CopyRef& entry : pending) {
        GetCurvePlane(entry.Copy, other);
        if (other.isCoplanarTo(plane, tol)) {
            group.push_back(entry);
            ++count;
        } else {
            rest.push_back(entry);
        }
    }
    pending.swap(rest);
    return count;
}

namespace {

// Keeps the plane but moves its origin to the point nearest the world origin.
void MoveOriginNearWorldOrigin(AcGePlane& plane)
{
    // Projecting along the normal gives the nearest point: a plane z = 5 set through (1000, 2000,
    // 5) gets the origin (0, 0, 5).
    const AcGeVector3d normal = plane.normal();
    const AcGePoint3d origin = AcGePoint3d::kOrigin.project(plane, normal);
    plane.set(origin, normal);
}

} // namespace

int GetCurvePlane(const AcDbEntity* copy, AcGePlane& plane)
{
    // Not exclusive: each test that passes sets the plane in turn.
    if (copy->isKindOf(AcDbLine::desc())) {
        const auto* line = static_cast<const AcDbLine*>(copy);
        plane.set(line->startPoint(), line->normal());
    }
    if (copy->isKindOf(AcDbArc::desc())) {
        const auto* arc = static_cast<const AcDbArc*>(copy);
        plane.set(arc->center(), arc->normal());
    }
    if (copy->isKindOf(AcDbCircle::desc())) {
        const auto* circle = static_cast<const AcDbCircle*>(copy);
        plane.set(circle->center(), circle->normal());
    }
    if (copy->isKindOf(AcDbPolyline::desc())) {
        const auto* polyline = static_cast<const AcDbPolyline*>(copy);
        AcGePoint3d first(0.0, 0.0, 0.0);
        // Any point of the plane would do, since the origin is moved right after.
        polyline->getPointAt(0u, first);
        plane.set(first, polyline->normal());
        MoveOriginNearWorldOrigin(plane);
    }
    if (copy->isKindOf(AcDbSpline::desc())) {
        // Only planar or linear splines get here (RemoveNonPlanar).
        AcDb::Planarity planarity = AcDb::kNonPlanar;
        copy->getPlane(plane, planarity);
        MoveOriginNearWorldOrigin(plane);
    }
    return ResultOk;
}

namespace {

// Maps the origin, axes and normal of one plane onto those of the other. Swapping the arguments
// gives the inverse, so the two functions below undo each other for the same plane.
AcGeMatrix3d AlignMatrix(const AcGePlane& from, const AcGePlane& to)
{
    AcGePoint3d fromOrigin, toOrigin;
    AcGeVector3d fromU, fromV, toU, toV;
    from.getCoordSystem(fromOrigin, fromU, fromV);
    to.getCoordSystem(toOrigin, toU, toV);
    AcGeMatrix3d m;
    m.setToAlignCoordSys(fromOrigin, fromU, fromV, from.normal(), toOrigin, toU, toV, to.normal());
    return m;
}

} // namespace

AcGeMatrix3d ToXYPlaneMatrix(const AcGePlane& plane) { return AlignMatrix(plane, AcGePlane::kXYPlane); }

AcGeMatrix3d FromXYPlaneMatrix(const AcGePlane& plane) { return AlignMatrix(AcGePlane::kXYPlane, plane); }

// Changes the copy in place; unlike on the way back, an exception reaches the caller.
int AlignToXYPlane(AcDbEntity* copy, const AcGeMatrix3d& toXY)
{
    copy->transformBy(toXY);
    return ResultOk;
}

// An exception becomes a notice and the result is still ResultOk, so a loop over pieces goes on.
int AlignFromXYPlane(AcDbEntity* piece, const AcGeMatrix3d& fromXY)
{
    try {
        piece->transformBy(fromXY);
    } catch (...) {
        ShowNotice(L"Error #886-07");
    }
    return ResultOk;
}

int AlignToXYPlane(AcDbEntity* copy, const AcGePlane& plane) { return AlignToXYPlane(copy, ToXYPlaneMatrix(plane)); }

int AlignFromXYPlane(AcDbEntity* piece, const AcGePlane& plane)
{
    // The inner call catches what transformBy throws; this block covers building the matrix.
    try {
        return AlignFromXYPlane(piece, FromXYPlaneMatrix(plane));
    } catch (...) {
        ShowNotice(L"Error #886-07");
    }
    return ResultOk;
}

// Planar grouping of the pending copies and the alignment with the XY plane.
#include "engine/planar_groups.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "drawing_fixture.h"
#include "probe_line.h"
#include "engine/result_codes.h"

namespace {

using P = AcGePoint3d;

// Checks how pending copies are split into groups that share a plane, how copies without a plane
// are dropped, and how an entity is moved to the XY plane and back. The fixture owns the entities
// made through Ref, while the pending list and the group hold only raw pointers to them. A call of
// TakeCoplanarGroup takes the first planar copy as the seed, fills the group and the plane from it
// and leaves the copies of other planes pending, so further calls yield the further groups. Its
// result counts the members that joined the seed.
class PlanarTest : public DrawingTest {
protected:
    CopyRef Ref(const std::string& shape)
    {
        // The returned pointer stays valid when owned_ grows, because only the unique_ptrs move
        // and not the entities they own.
        owned_.push_back(MakeShape(shape));
        return {AcDbObjectId(), owned_.back().get()};
    }
    CopyRef Ref(std::unique_ptr<AcDbEntity> e)
    {
        owned_.push_back(std::move(e));
        return {AcDbObjectId(), owned_.back().get()};
    }
    static std::unique_ptr<AcDbEntity> Circle(const P& center, const AcGeVector3d& normal)
    {
        return std::make_unique<AcDbCircle>(center, normal, 2.0);
    }
    // A spline whose fit points leave every plane.
    CopyRef NonPlanar() { return Ref("SPLINE(0 0 0, 5 0 3, 5 5 0, 0 5 4)"); }

    std::vector<std::unique_ptr<AcDbEntity>> owned_;
};

// Reduces a group to its entity pointers, so that a comparison checks identity and order at once.
std::vector<AcDbEntity*> Copies(const GroupList& g)
{
    std::vector<AcDbEntity*> out;
    for (const CopyRef& r : g)
        out.push_back(r.Copy);
    return out;
}

TEST_F(PlanarTest, NothingPlanarPendingLeavesTheGroupAndPlaneAlone)
{
    PendingList pending;
    // The group and the plane start with recognisable contents, so that a call which takes nothing
    // can be seen to leave both alone.
    GroupList group{Ref("LINE(0 0, 1 0)")};
    AcGePlane plane(P(1, 2, 3), AcGeVector3d::kXAxis);
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), ResultNothingPending);
    EXPECT_EQ(RemoveNonPlanar(pending), ResultNothingPending);

    // A list with only non-planar copies gives the same result as an empty one, but the copies are
    // removed from it on the way.
    pending = {NonPlanar(), NonPlanar()};
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), ResultNothingPending);
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(group.size(), 1u);
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo(P(1, 2, 3)));
    EXPECT_TRUE(plane.normal().isEqualTo(AcGeVector3d::kXAxis));
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(PlanarTest, LaterMembersJoinInPendingOrderAndOthersStayPending)
{
    const CopyRef a = Ref("LINE(0 0, 10 0)");
    const CopyRef b = Ref("CIRCLE(3 3, 1)");
    const CopyRef c = Ref("LINE(0 0 5, 10 0 5)");
    const CopyRef d = Ref("PLINE(0 0, 5 5, 9 1)");
    const CopyRef x = NonPlanar();
    PendingList pending{a, x, b, c, d};
    GroupList group;
    AcGePlane plane;
    // a, b and d lie at z = 0 and c at z = 5. The result 2 counts b and d but not the seed a, and
    // x ends up in neither list.
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), 2);
    EXPECT_EQ(Copies(group), (std::vector<AcDbEntity*>{a.Copy, b.Copy, d.Copy}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Copy, c.Copy);
    // The seed's plane: a line's origin is its start point.
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo(P(0, 0, 0)));

    // The group is replaced, not extended: c is now its sole member, and the result 0 means a seed
    // that nobody joined.
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), 0);
    EXPECT_EQ(Copies(group), (std::vector<AcDbEntity*>{c.Copy}));
    EXPECT_TRUE(pending.empty());
}

TEST_F(PlanarTest, EveryMemberIsComparedWithTheSeedsPlane)
{
    // Each line lies within the tolerance of the one before it, the third
    // not of the first: the group must not drift from plane to plane.
    const double step = 0.6 * CoplanarTolerance;
    // In units of the tolerance the heights are 0, 0.6 and 1.2. b is 0.6 from the seed's plane and
    // joins; c is 0.6 from b but 1.2 from the seed, so it stays pending.
    const CopyRef a = Ref(std::make_unique<AcDbLine>(P(0, 0, 0), P(10, 0, 0)));
    const CopyRef b = Ref(std::make_unique<AcDbLine>(P(0, 1, step), P(10, 1, step)));
    const CopyRef c = Ref(std::make_unique<AcDbLine>(P(0, 2, 2 * step), P(10, 2, 2 * step)));
    PendingList pending{a, b, c};
    GroupList group;
    AcGePlane plane;
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), 1);
    EXPECT_EQ(Copies(group), (std::vector<AcDbEntity*>{a.Copy, b.Copy}));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].Copy, c.Copy);
}

TEST_F(PlanarTest, ACopyWhosePlaneCannotBeHadIsDroppedSilently)
{
    const CopyRef a = Ref("LINE(0 0, 10 0)");
    const CopyRef b = Ref("CIRCLE(3 3, 1)");
    const CopyRef c = Ref("PLINE(0 0, 5 5, 9 1)");
    PendingList pending{a, b, c};
    GroupList group;
    AcGePlane plane;
    // The skip lets the first plane query, for the seed a, succeed; the next one fails.
    TestHost::refusePlanes(/*count=*/1, /*skip=*/1); // b's
    EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), 1);
    EXPECT_EQ(Copies(group), (std::vector<AcDbEntity*>{a.Copy, c.Copy}));
    EXPECT_TRUE(pending.empty());

    // Here the only copy is dropped, yet the result is ResultOk: ResultNothingPending is what an
    // already empty list gives.
    pending = {b};
    TestHost::refusePlanes(/*count=*/1);
    EXPECT_EQ(RemoveNonPlanar(pending), ResultOk);
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(TestHost::messageBoxTexts().empty());
}

TEST_F(PlanarTest, HeightsAlongTheNormalSeparateGroups)
{
    const AcGeVector3d n = AcGeVector3d(1, 1, 1).normal();
    struct Case {
        const char* name;
        std::unique_ptr<AcDbEntity> first, second;
        bool together;
    };
    // The offset (1, -1, 0) is perpendicular to (1, 1, 1), so the second circle of that case stays
    // in the first one's plane. The two lines would both fit the tilted plane y = z, but the seed
    // brings its own plane, and the other line does not lie in that.
    Case cases[] = {
        {"circles 1 apart along their normal", Circle(P(0, 0, 0), n), Circle(P(0, 0, 0) + n, n), false},
        {"circles in one tilted plane", Circle(P(0, 0, 0), n), Circle(P(1, -1, 0), n), true},
        {"lines at elevations 0 and 5", MakeShape("LINE(0 0 0, 10 0 0)"), MakeShape("LINE(0 5 5, 10 5 5)"), false},
    };
    for (Case& c : cases) {
        PendingList pending{Ref(std::move(c.first)), Ref(std::move(c.second))};
        GroupList group;
        AcGePlane plane;
        EXPECT_EQ(TakeCoplanarGroup(pending, group, plane, CoplanarTolerance), c.together ? 1 : 0) << c.name;
    }
}

TEST_F(PlanarTest, APolylinesPlaneHasItsOriginNearestTheWorldOrigin)
{
    auto pl = std::make_unique<AcDbPolyline>();
    pl->addVertexAt(0, AcGePoint2d(3, 4));
    pl->addVertexAt(1, AcGePoint2d(8, 4));
    pl->setElevation(5.0);
    AcDbPolyline* raw = pl.get();
    AcGePlane plane;
    GetCurvePlane(raw, plane);
    // The origin is not the first vertex (3, 4, 5) but the point of the plane z = 5 closest to (0,
    // 0, 0). Aligning therefore only lowers the polyline by 5, and its x and y stay as they were.
    EXPECT_TRUE(plane.pointOnPlane().isEqualTo(P(0, 0, 5))) << plane.pointOnPlane().z;
    AlignToXYPlane(raw, plane);
    AcGePoint3d v;
    raw->getPointAt(0u, v);
    EXPECT_TRUE(v.isEqualTo(P(3, 4, 0)));
}

TEST_F(PlanarTest, AligningThereAndBackLeavesAnEntityWhereItWas)
{
    const AcGeVector3d n = AcGeVector3d(0.3, -0.5, 0.8).normal();
    auto arc = std::make_unique<AcDbArc>(P(4, -2, 7), n, 3.0, 0.5, 2.5);
    AcGePlane plane;
    GetCurvePlane(arc.get(), plane);
    AlignToXYPlane(arc.get(), plane);
    EXPECT_TRUE(arc->center().isEqualTo(P(0, 0, 0)));
    EXPECT_TRUE(arc->normal().isEqualTo(AcGeVector3d::kZAxis));
    AlignFromXYPlane(arc.get(), plane);
    EXPECT_TRUE(arc->center().isEqualTo(P(4, -2, 7)));
    EXPECT_TRUE(arc->normal().isEqualTo(n));
    // The centre and normal would not reveal a leftover rotation about the normal; the angles
    // would, as they are measured from an axis that follows from the normal.
    EXPECT_NEAR(arc->startAngle(), 0.5, 1e-9);
    EXPECT_NEAR(arc->endAngle(), 2.5, 1e-9);
}

TEST_F(PlanarTest, AFailedMoveBackIsReported)
{
    std::vector<std::string> log;
    ProbeLine piece("P", P(0, 0, 0), P(1, 0, 0), log);
    // The exception must not leave AlignFromXYPlane. The result is still ResultOk, so a caller
    // learns of the failure only through the message box.
    piece.onTransform = [] { throw std::runtime_error("kernel"); };
    EXPECT_EQ(AlignFromXYPlane(&piece, AcGePlane(P(0, 0, 3), AcGeVector3d::kZAxis)), ResultOk);
    EXPECT_EQ(TestHost::messageBoxTexts(), std::vector<std::wstring>{L"Error #886-07"});
}

} // namespace

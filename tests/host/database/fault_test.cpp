// Injected faults: failed and throwing opens, failed upgrades, refused
// appends, erases, splits and plane queries, the action at a split, and
// clearing them.
#include <new>

#include "drawing_fixture.h"
#include "host/db_curves.h"

namespace {

// Adds an append that returns its status. The add() helper expects success, so it would fail any
// test that has an append refused.
class FaultTest : public DrawingTest {
protected:
    // Each call takes one document lock and makes one append, so injected refusals can be counted
    // call by call.
    Acad::ErrorStatus appendText()
    {
        AcAxDocLock lock;
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* text = new AcDbText();
        const Acad::ErrorStatus es = space->appendAcDbEntity(text);
        text->close(); // appended: closed; refused: disposed of
        space->close();
        return es;
    }

    // Counts the ids listed in the block. An erased entity would still count, because erasing does
    // not take it out of its block.
    int modelSpaceCount()
    {
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        const int n = static_cast<int>(space->entityIds().size());
        space->close();
        return n;
    }
};

TEST_F(FaultTest, AFailedOpenHitsOnlyItsIdAndEveryMode)
{
    const AcDbObjectId failing = addText();
    const AcDbObjectId fine = addText();
    // The status is simply what the open returns. The text is not really open for write, and its
    // neighbour still opens in both modes.
    TestHost::failOpen(failing, Acad::eWasOpenedForWrite);
    for (AcDb::OpenMode mode : {AcDb::kForRead, AcDb::kForWrite}) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenAcDbObject(obj, failing, mode), Acad::eWasOpenedForWrite);
        EXPECT_EQ(obj, nullptr);
        ASSERT_EQ(acdbOpenAcDbObject(obj, fine, mode), Acad::eOk);
        obj->close();
    }
    AcDbObject* obj = nullptr;
    // This text opened normally in the loop above, so the failure below comes from the fault
    // alone.
    TestHost::failOpen(fine); // the default status
    EXPECT_EQ(acdbOpenAcDbObject(obj, fine, AcDb::kForRead), Acad::eInvalidOpenState);
}

TEST_F(FaultTest, AFailedOpenCanLetItsFirstOpensThrough)
{
    const AcDbObjectId id = addText();
    // Opens 1 and 2 pass, then 3 and 4 both fail: this fault takes a skip but no count of
    // failures.
    TestHost::failOpen(id, Acad::eWasOpenedForWrite, /*skip=*/2);
    std::vector<Acad::ErrorStatus> statuses;
    for (int i = 0; i < 4; ++i) {
        AcDbObject* obj = nullptr;
        statuses.push_back(acdbOpenAcDbObject(obj, id, AcDb::kForRead));
        // A refused open leaves obj null, so only the successful opens are closed. Each of them
        // must be, or TearDown reports objects left open.
        if (obj)
            obj->close();
    }
    EXPECT_EQ(statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eOk, Acad::eWasOpenedForWrite,
                                                        Acad::eWasOpenedForWrite}));
}

#ifndef _WIN32
TEST_F(FaultTest, AThrowingOpenOpensNothing)
{
    const AcDbObjectId failing = addText();
    const AcDbObjectId fine = addText();
    TestHost::throwOnOpen(failing);
    AcDbObject* obj = nullptr;
    // The exception must leave neither a pointer in obj nor an opening in the count, since the
    // caller never gets an object it could close.
    EXPECT_THROW(acdbOpenAcDbObject(obj, failing, AcDb::kForRead), std::bad_alloc);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(db->openObjectCount(), 0);
    ASSERT_EQ(acdbOpenAcDbObject(obj, fine, AcDb::kForRead), Acad::eOk);
    obj->close();
}
#endif

TEST_F(FaultTest, RefusedSplitsAndPlaneQueriesFollowSkipThenCount)
{
    const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    // A line's parameter is the distance from its start, so 5.0 cuts this line of length 10 in
    // half.
    const AcGeDoubleArray cut{5.0};
    // The first split passes, the second is refused and the third passes, which gives 2, 0 and 2
    // pieces.
    TestHost::refuseSplits(/*count=*/1, /*skip=*/1);
    std::vector<Acad::ErrorStatus> statuses;
    std::vector<int> pieces;
    for (int i = 0; i < 3; ++i) {
        AcDbVoidPtrArray segments;
        statuses.push_back(line.getSplitCurves(cut, segments));
        pieces.push_back(segments.length());
        // The pieces are in no database and belong to the caller. After a refusal the array is
        // empty and the loop does nothing.
        for (void* s : segments)
            delete static_cast<AcDbEntity*>(s);
    }
    EXPECT_EQ(statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eInvalidInput, Acad::eOk}));
    EXPECT_EQ(pieces, (std::vector<int>{2, 0, 2}));

    const AcDbCircle circle(AcGePoint3d(0, 0, 3), AcGeVector3d::kZAxis, 1.0);
    TestHost::refusePlanes(/*count=*/1);
    // The plane starts with an X normal and the planarity as non-planar, both unlike the circle's
    // own. If the refused query wrote to either, the checks below would see it.
    AcGePlane plane(AcGePoint3d(1, 2, 3), AcGeVector3d::kXAxis);
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    EXPECT_EQ(circle.getPlane(plane, planarity), Acad::eNotApplicable);
    EXPECT_EQ(planarity, AcDb::kNonPlanar);
    EXPECT_TRUE(plane.normal().isEqualTo(AcGeVector3d::kXAxis));
    // The one refusal is used up, so the same query now succeeds.
    EXPECT_EQ(circle.getPlane(plane, planarity), Acad::eOk);
    EXPECT_EQ(planarity, AcDb::kPlanar);
}

TEST_F(FaultTest, TheActionAtASplitRunsOnceAtItsTurn)
{
    const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const AcGeDoubleArray cut{5.0};
    std::vector<int> log;
    // Declared outside the loop because the action reads it by reference. It holds the number of
    // splits already finished when the action runs.
    int splits = 0;
    TestHost::atSplit([&] { log.push_back(splits); }, /*skip=*/1);
    for (; splits < 4; ++splits) {
        AcDbVoidPtrArray segments;
        line.getSplitCurves(cut, segments);
        for (void* s : segments)
            delete static_cast<AcDbEntity*>(s);
    }
    // With one split skipped the action runs during the second, when splits is 1. The two later
    // splits add nothing to the log.
    EXPECT_EQ(log, std::vector<int>{1});
}

TEST_F(FaultTest, AFailedUpgradeLeavesTheObjectOpenForRead)
{
    const AcDbObjectId id = addText();
    // The fault touches the upgrade only, so the open for read below still succeeds. The upgrade
    // then reports multiple readers although there is just one.
    TestHost::failUpgradeOpen(id);
    AcAxDocLock lock;
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(obj->upgradeOpen(), Acad::eHadMultipleReaders);
    EXPECT_FALSE(obj->isWriteEnabled());
    EXPECT_TRUE(obj->isReadEnabled());
    // The failed upgrade changed nothing about the opening, so a single close ends it.
    obj->close();
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(FaultTest, RefusedAppendsFollowSkipThenCount)
{
    // Append 1 passes, 2 and 3 are refused, and 4 passes. That leaves two texts in model space,
    // and the refused ones must not be listed there.
    TestHost::refuseAppends(/*count=*/2, /*skip=*/1);
    std::vector<Acad::ErrorStatus> statuses;
    for (int i = 0; i < 4; ++i)
        statuses.push_back(appendText());
    EXPECT_EQ(statuses, (std::vector<Acad::ErrorStatus>{Acad::eOk, Acad::eNotApplicable, Acad::eNotApplicable,
                                                        Acad::eOk}));
    EXPECT_EQ(modelSpaceCount(), 2);
}

TEST_F(FaultTest, ARefusedEraseKeepsTheObject)
{
    const AcDbObjectId id = addText();
    TestHost::refuseErase(id);
    AcAxDocLock lock;
    AcDbObject* obj = nullptr;
    // The object is open for write and under a lock, so nothing but the injected fault stands in
    // the way of the erase.
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eCannotBeErasedByCaller);
    EXPECT_FALSE(obj->isErased());
    obj->close();
    EXPECT_FALSE(id.isErased());
}

TEST_F(FaultTest, ClearingFaultsRestoresNormalWork)
{
    // The text is added before the faults are set, because add() itself takes a lock and appends.
    const AcDbObjectId id = addText();
    TestHost::failOpen(id);
    TestHost::failUpgradeOpen(id);
    TestHost::refuseErase(id);
    // The counts are larger than the number of operations below, so a fault that survived the
    // clearing would be met.
    TestHost::refuseAppends(5);
    TestHost::refuseLocks(5);
    TestHost::refuseSplits(5);
    TestHost::refusePlanes(5);
    bool acted = false;
    TestHost::atSplit([&acted] { acted = true; });
    TestHost::clearFaults();

    const AcDbLine line(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    AcDbVoidPtrArray segments;
    EXPECT_EQ(line.getSplitCurves(AcGeDoubleArray{5.0}, segments), Acad::eOk);
    EXPECT_FALSE(acted);
    for (void* s : segments)
        delete static_cast<AcDbEntity*>(s);
    AcGePlane plane;
    AcDb::Planarity planarity = AcDb::kNonPlanar;
    EXPECT_EQ(line.getPlane(plane, planarity), Acad::eOk);

    // One call covers both the lock and the append fault. The erase after it covers the failed
    // open and the refused erase.
    EXPECT_EQ(appendText(), Acad::eOk);
    eraseObject(id);
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(TestHost::locksRefused(), 0);
}

} // namespace

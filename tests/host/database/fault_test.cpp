// Injected faults: failed opens and upgrades, refused appends and erases,
// and clearing them.
#include "drawing_fixture.h"

namespace {

class FaultTest : public DrawingTest {
protected:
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
    TestHost::failOpen(failing, Acad::eWasOpenedForWrite);
    for (AcDb::OpenMode mode : {AcDb::kForRead, AcDb::kForWrite}) {
        AcDbObject* obj = nullptr;
        EXPECT_EQ(acdbOpenAcDbObject(obj, failing, mode), Acad::eWasOpenedForWrite);
        EXPECT_EQ(obj, nullptr);
        ASSERT_EQ(acdbOpenAcDbObject(obj, fine, mode), Acad::eOk);
        obj->close();
    }
    AcDbObject* obj = nullptr;
    TestHost::failOpen(fine); // the default status
    EXPECT_EQ(acdbOpenAcDbObject(obj, fine, AcDb::kForRead), Acad::eInvalidOpenState);
}

TEST_F(FaultTest, AFailedUpgradeLeavesTheObjectOpenForRead)
{
    const AcDbObjectId id = addText();
    TestHost::failUpgradeOpen(id);
    AcAxDocLock lock;
    AcDbObject* obj = nullptr;
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(obj->upgradeOpen(), Acad::eHadMultipleReaders);
    EXPECT_FALSE(obj->isWriteEnabled());
    EXPECT_TRUE(obj->isReadEnabled());
    obj->close();
    EXPECT_EQ(db->openObjectCount(), 0);
}

TEST_F(FaultTest, RefusedAppendsFollowSkipThenCount)
{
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
    ASSERT_EQ(acdbOpenAcDbObject(obj, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(obj->erase(), Acad::eCannotBeErasedByCaller);
    EXPECT_FALSE(obj->isErased());
    obj->close();
    EXPECT_FALSE(id.isErased());
}

TEST_F(FaultTest, ClearingFaultsRestoresNormalWork)
{
    const AcDbObjectId id = addText();
    TestHost::failOpen(id);
    TestHost::failUpgradeOpen(id);
    TestHost::refuseErase(id);
    TestHost::refuseAppends(5);
    TestHost::refuseLocks(5);
    TestHost::clearFaults();

    EXPECT_EQ(appendText(), Acad::eOk);
    eraseObject(id);
    EXPECT_TRUE(id.isErased());
    EXPECT_EQ(TestHost::locksRefused(), 0);
}

} // namespace

// The test host's DLL as a Windows program sees it: a drawing made, opened
// and closed, and the scripted user at the selection prompt, all through the
// DLL's exports (objects, vectors and wide strings cross the boundary).
// The host's own behaviour is tested natively (tests/host); what matters
// here is that it holds in the DLL under Windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/test_host.h"

namespace {

class HostDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        TestHost::setWorkingDatabase(db_.get());
    }
    void TearDown() override
    {
        TestHost::setWorkingDatabase(nullptr);
        TestHost::reset();
    }

    AcDbObjectId addLine(const AcGePoint3d& start, const AcGePoint3d& end)
    {
        AcAxDocLock lock(db_.get());
        AcDbBlockTableRecord* space = nullptr;
        EXPECT_EQ(Acad::eOk, acdbOpenObject(space, db_->modelSpaceId(), AcDb::kForWrite));
        AcDbObjectId id;
        if (space == nullptr)
            return id;
        auto* line = new AcDbLine(start, end);
        EXPECT_EQ(Acad::eOk, space->appendAcDbEntity(id, line));
        line->close();
        space->close();
        return id;
    }

    std::unique_ptr<AcDbDatabase> db_ = std::make_unique<AcDbDatabase>();
};

TEST_F(HostDll, OpensAnEntityForReadThenWriteAndClosesIt)
{
    const AcDbObjectId id = addLine(AcGePoint3d(1, 2, 0), AcGePoint3d(4, 6, 0));
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(0, db_->openObjectCount());

    AcDbLine* line = nullptr;
    ASSERT_EQ(Acad::eOk, acdbOpenObject(line, id, AcDb::kForRead));
    EXPECT_EQ(1, db_->openObjectCount());
    EXPECT_TRUE(line->isKindOf(AcDbCurve::desc()));
    EXPECT_TRUE(line->startPoint() == AcGePoint3d(1, 2, 0));
    EXPECT_TRUE(line->endPoint() == AcGePoint3d(4, 6, 0));
    {
        AcAxDocLock lock(db_.get());
        ASSERT_EQ(Acad::eOk, lock.lockStatus());
        EXPECT_EQ(Acad::eOk, line->upgradeOpen());
        EXPECT_TRUE(line->isWriteEnabled());
        EXPECT_EQ(Acad::eOk, line->close());
    }
    EXPECT_EQ(0, db_->openObjectCount());

    // Opened as a class it is not: refused, and nothing is left open.
    AcDbCircle* circle = nullptr;
    EXPECT_EQ(Acad::eNotThatKindOfClass, acdbOpenObject(circle, id, AcDb::kForRead));
    EXPECT_EQ(nullptr, circle);
    EXPECT_EQ(0, db_->openObjectCount());
    EXPECT_EQ(std::vector<std::wstring>{}, TestHost::violations());
}

TEST_F(HostDll, ScriptedSelectionGivesThePicksThenTheUserCancels)
{
    const AcDbObjectId a = addLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 0, 0));
    const AcDbObjectId b = addLine(AcGePoint3d(0, -5, 0), AcGePoint3d(0, 5, 0));
    TestHost::pickObjects({b, a});
    TestHost::cancelSelection();
    const ACHAR* prompts[2] = {L"Select objects to break:", L"Remove objects:"};

    ads_name ss = {0, 0};
    ASSERT_EQ(RTNORM, acedSSGet(L":$", prompts, nullptr, nullptr, ss));
    Adesk::Int32 length = 0;
    ASSERT_EQ(RTNORM, acedSSLength(ss, &length));
    std::vector<AcDbObjectId> picked;
    for (Adesk::Int32 i = 0; i < length; ++i) {
        ads_name entity = {0, 0};
        ASSERT_EQ(RTNORM, acedSSName(ss, i, entity));
        AcDbObjectId id;
        ASSERT_EQ(Acad::eOk, acdbGetObjectId(id, entity));
        picked.push_back(id);
    }
    EXPECT_EQ((std::vector<AcDbObjectId>{b, a}), picked);
    EXPECT_EQ(1, TestHost::openSelectionSets());
    EXPECT_EQ(RTNORM, acedSSFree(ss));
    EXPECT_EQ(0, TestHost::openSelectionSets());

    // The scripted cancel, then no answer left: the user cancels both times.
    ads_name none = {0, 0};
    EXPECT_EQ(RTCAN, acedSSGet(L":$", prompts, nullptr, nullptr, none));
    EXPECT_EQ(RTCAN, acedSSGet(L":$", prompts, nullptr, nullptr, none));
    EXPECT_EQ(0, TestHost::pendingSelectionAnswers());
    EXPECT_EQ(3u, TestHost::selectionPrompts().size());
    EXPECT_EQ(L"Select objects to break:", TestHost::selectionPrompts().front());
}

// The host's %s takes a wide string; mingw's C library reads a plain %s in a
// wide format as a narrow one, so this checks the DLL's own formatting.
TEST_F(HostDll, PrintsWideTextsOnTheCommandLine)
{
    TestHost::clearCommandLine();
    acutPrintf(L"\nCorvane v. %s started...", L"2.0.0.18");
    acutPrintf(L" %d objects", 3);
    EXPECT_EQ(L"\nCorvane v. 2.0.0.18 started... 3 objects", TestHost::commandLine());
}

} // namespace

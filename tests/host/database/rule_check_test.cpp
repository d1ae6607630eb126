// The host's rules that the test host checks for the module: reads of
// closed objects, writes without write access, drawing changes without a
// document lock, and closing what is not open.
#include "drawing_fixture.h"

namespace {

// Each test gets a text that is open for read, keeps or breaks one rule through it, and then looks
// at the recorded violations. A test that closes the text also sets the pointer to null, so that
// TearDown leaves it alone.
class RuleCheckTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // Several tests here leave violations behind on purpose.
        expectCleanEnd = false;
        textId = addText(L"before");
        ASSERT_EQ(acdbOpenObject(text, textId, AcDb::kForRead), Acad::eOk);
        // Drops whatever the set-up recorded, so the exact counts in the tests cover only their
        // own calls.
        TestHost::clearViolations();
    }

    void TearDown() override
    {
        // Closes the text for tests that leave it open, before the base class takes the drawing
        // down.
        if (text != nullptr && text->isReadEnabled())
            text->close();
        DrawingTest::TearDown();
    }

    AcDbObjectId textId;
    AcDbText* text = nullptr;
};

TEST_F(RuleCheckTest, ReadingAnOpenObjectIsFine)
{
    EXPECT_STREQ(text->textString(), L"before");
    EXPECT_EQ(text->layerId(), db->layerZero());
    EXPECT_TRUE(TestHost::violations().empty());
}

TEST_F(RuleCheckTest, ReadingAClosedObjectIsRecorded)
{
    text->close();
    // The result is of no interest; the call is made only for the violation it records.
    text->layerId();
    ASSERT_EQ(TestHost::violations().size(), 1u);
    EXPECT_NE(TestHost::violations()[0].find(L"AcDbText"), std::wstring::npos);
    EXPECT_NE(TestHost::violations()[0].find(L"read while closed"), std::wstring::npos);
    text = nullptr;
}

TEST_F(RuleCheckTest, ChangingAnObjectOpenForReadIsRefusedAndRecorded)
{
    EXPECT_EQ(text->setColorIndex(3), Acad::eNotOpenForWrite);
    // Reading is allowed on an object open for read, so this check adds no second violation to the
    // one counted below.
    EXPECT_EQ(text->colorIndex(), 256) << "the refused change is not made";
    ASSERT_EQ(TestHost::violations().size(), 1u);
    EXPECT_NE(TestHost::violations()[0].find(L"not open for write"), std::wstring::npos);
}

TEST_F(RuleCheckTest, ChangesToTheDrawingWithoutADocumentLockAreRecorded)
{
    // upgradeOpen and erase without the lock.
    EXPECT_EQ(text->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(text->erase(), Acad::eOk);
    text->close();
    text = nullptr;
    // appendAcDbEntity without the lock.
    AcDbBlockTableRecord* space = nullptr;
    // Opening for write without a lock is not recorded in itself: the three entries below come
    // from upgradeOpen, erase and appendAcDbEntity alone.
    ASSERT_EQ(acdbOpenObject(space, db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* added = new AcDbText();
    EXPECT_EQ(space->appendAcDbEntity(added), Acad::eOk);
    added->close();
    space->close();

    const std::vector<std::wstring> seen = TestHost::violations();
    ASSERT_EQ(seen.size(), 3u);
    // A find result of 0 means that the entry begins with the name of the call; the entries stand
    // in call order.
    EXPECT_EQ(seen[0].find(L"upgradeOpen"), 0u);
    EXPECT_EQ(seen[1].find(L"erase"), 0u);
    EXPECT_EQ(seen[2].find(L"appendAcDbEntity"), 0u);
    for (const std::wstring& v : seen)
        EXPECT_NE(v.find(L"without a document lock"), std::wstring::npos) << v;
}

TEST_F(RuleCheckTest, TheSameChangesUnderALockAreFine)
{
    // The lock holds until the end of the scope, so it covers every change below.
    AcAxDocLock lock;
    ASSERT_EQ(lock.lockStatus(), Acad::eOk);
    EXPECT_EQ(text->upgradeOpen(), Acad::eOk);
    EXPECT_EQ(text->erase(), Acad::eOk);
    text->close();
    text = nullptr;
    EXPECT_TRUE(TestHost::violations().empty());
}

TEST_F(RuleCheckTest, ClosingTwiceIsRecorded)
{
    EXPECT_EQ(text->close(), Acad::eOk);
    // Only this second close is recorded; the first one is in order.
    EXPECT_EQ(text->close(), Acad::eWasAlreadyClosed);
    text = nullptr;
    ASSERT_EQ(TestHost::violations().size(), 1u);
    EXPECT_NE(TestHost::violations()[0].find(L"closed while not open"), std::wstring::npos);
}

TEST_F(RuleCheckTest, ObjectsInNoDatabaseHaveNoRules)
{
    // Never added to a drawing, so it can be read and changed without being opened and without a
    // lock.
    AcDbText loose(AcGePoint3d(), L"free");
    EXPECT_EQ(loose.setColorIndex(5), Acad::eOk);
    EXPECT_EQ(loose.colorIndex(), 5);
    EXPECT_TRUE(loose.isWriteEnabled());
    EXPECT_TRUE(TestHost::violations().empty());
}

} // namespace

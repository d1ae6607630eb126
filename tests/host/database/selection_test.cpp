// The scripted user at the selection prompt: picks, cancels, the prompt on
// the command line, and the selection set's life.
#include "drawing_fixture.h"

namespace {

// Tests queue the user's answers first and then call select, which runs a whole round: prompt,
// count, names turned into ids, and the set freed. The last test calls the acedSS functions
// directly, because it needs a set that stays alive between steps.
class SelectionTest : public DrawingTest {
protected:
    // Prompts as the module does (":$" with an add and a remove prompt) and
    // returns the result; on RTNORM the picked ids and the set freed.
    int select(std::vector<AcDbObjectId>& picked, const ACHAR* addPrompt = L"Select objects to break:")
    {
        const ACHAR* prompts[2] = {addPrompt, L""};
        ads_name ss = {0, 0};
        const int result = acedSSGet(L":$", prompts, nullptr, nullptr, ss);
        // Cleared before the result is looked at, so a cancelled prompt can't leave the picks of
        // an earlier call behind.
        picked.clear();
        if (result != RTNORM)
            return result;
        // If the length call fails, -1 keeps the loop from running and the set is still freed. The
        // checks are EXPECT because ASSERT can't be used in a function that returns a value.
        Adesk::Int32 length = -1;
        EXPECT_EQ(acedSSLength(ss, &length), RTNORM);
        for (Adesk::Int32 i = 0; i < length; ++i) {
            ads_name entity = {0, 0};
            EXPECT_EQ(acedSSName(ss, i, entity), RTNORM);
            AcDbObjectId id;
            EXPECT_EQ(acdbGetObjectId(id, entity), Acad::eOk);
            picked.push_back(id);
        }
        EXPECT_EQ(acedSSFree(ss), RTNORM);
        return result;
    }
};

TEST_F(SelectionTest, PicksComeBackInPickOrderWhateverTheyName)
{
    const AcDbObjectId a = addText();
    const AcDbObjectId b = addText();
    const AcDbObjectId erased = addText();
    eraseObject(erased);
    // The user may pick anything: the set holds what was picked.
    const std::vector<AcDbObjectId> picks = {b, erased, a, TestHost::makeInvalidId()};
    // The picks run against the order of creation and include an erased text and an id made
    // invalid; the set must neither sort nor filter them.
    TestHost::pickObjects(picks);
    std::vector<AcDbObjectId> picked;
    EXPECT_EQ(select(picked), RTNORM);
    EXPECT_EQ(picked, picks);
    EXPECT_EQ(TestHost::openSelectionSets(), 0);
    EXPECT_EQ(TestHost::pendingSelectionAnswers(), 0);
}

TEST_F(SelectionTest, AnswersAreTakenInTurnAndCancelMakesNoSet)
{
    const AcDbObjectId a = addText();
    TestHost::cancelSelection();
    TestHost::pickObjects({a});
    TestHost::pickObjects({});
    // A cancel and an empty pick each count as an answer, just like a real pick.
    ASSERT_EQ(TestHost::pendingSelectionAnswers(), 3);

    std::vector<AcDbObjectId> picked;
    EXPECT_EQ(select(picked), RTCAN);
    EXPECT_EQ(TestHost::openSelectionSets(), 0);
    EXPECT_EQ(select(picked), RTNORM);
    EXPECT_EQ(picked, std::vector<AcDbObjectId>{a});
    EXPECT_EQ(select(picked), RTERROR) << "nothing picked";
    EXPECT_EQ(select(picked), RTCAN) << "with no answer left the user cancels";
    EXPECT_EQ(TestHost::openSelectionSets(), 0);
}

TEST_F(SelectionTest, ThePromptIsShownOnALineOfItsOwn)
{
    acutPrintf(L"\nCorvane started...");
    // One cancel serves two prompts: the second finds no answer left and is cancelled too, but its
    // text is still shown.
    TestHost::cancelSelection();
    std::vector<AcDbObjectId> picked;
    select(picked, L"Select objects to break:");
    select(picked, L"Again:");
    EXPECT_EQ(TestHost::selectionPrompts(), (std::vector<std::wstring>{L"Select objects to break:", L"Again:"}));
    // The first prompt starts with a line break because the printed text ended without one.
    // "Again:" follows a finished line, so no blank line comes between.
    EXPECT_EQ(TestHost::commandLine(), L"\nCorvane started...\nSelect objects to break:\nAgain:\n");
}

TEST_F(SelectionTest, ASetLivesUntilFreedAndRefusesBadRequests)
{
    const AcDbObjectId a = addText();
    TestHost::pickObjects({a});
    const ACHAR* prompts[2] = {L"Pick:", L""};
    ads_name ss = {0, 0};
    ASSERT_EQ(acedSSGet(L":$", prompts, nullptr, nullptr, ss), RTNORM);
    EXPECT_EQ(TestHost::openSelectionSets(), 1);
    ads_name entity = {0, 0};
    // The set holds one object, so 0 is the only valid index; 1 and -1 lie just outside on either
    // side.
    EXPECT_EQ(acedSSName(ss, 1, entity), RTERROR);
    EXPECT_EQ(acedSSName(ss, -1, entity), RTERROR);
    EXPECT_EQ(acedSSLength(ss, nullptr), RTERROR);
    EXPECT_EQ(acedSSFree(ss), RTNORM);
    EXPECT_EQ(acedSSFree(ss), RTERROR) << "freed twice";
    Adesk::Int32 length = 0;
    EXPECT_EQ(acedSSLength(ss, &length), RTERROR) << "a freed set is gone";
    EXPECT_EQ(acedSSGet(L":$", nullptr, nullptr, nullptr, ss), RTERROR) << "\":$\" needs its prompts";
}

} // namespace

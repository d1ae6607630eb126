// The module's side of the host: the system registry, the dynamic linker
// and the command stack (adding, running by either name, removing a group).
#include "drawing_fixture.h"

namespace {

// Checks how a module reaches the host's objects through the system registry and how the command
// stack adds, finds, runs and removes commands. Commands are plain functions without arguments, so
// they report their runs through counters at file level, which SetUp sets to zero. SetUp also
// fetches the stack from the registry and adds one command, the state from which the stack tests
// start. The host's objects are shared by the tests, so TestHost::reset has to undo what each of
// them changed.
int runs = 0;
void countRun() { ++runs; }
int otherRuns = 0;
void countOtherRun() { ++otherRuns; }
void removeOwnGroup() { TestHost::commandStack()->removeGroup(L"SELF"); }

class CommandStackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        runs = otherRuns = 0;
        stack = dynamic_cast<AcEdCommandStack*>(acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use the pointer unchecked.
        ASSERT_NE(stack, nullptr);
        ASSERT_EQ(stack->addCommand(L"VOHR_CORVANE", L"_CORVANE", L"CORVANE", ACRX_CMD::kModal, countRun),
                  Acad::eOk);
    }
    void TearDown() override { TestHost::reset(); }

    AcEdCommandStack* stack = nullptr;
};

TEST_F(CommandStackTest, RunsByGlobalOrLocalNameInAnyCase)
{
    const wchar_t* const names[] = {L"_CORVANE", L"CORVANE", L"corvane", L"_Corvane"};
    for (const wchar_t* name : names)
        EXPECT_TRUE(TestHost::runCommand(name)) << name;
    EXPECT_EQ(runs, 4);
    // Only whole names match: a shortened name, a second underscore, the empty name and the
    // group's name run nothing.
    for (const wchar_t* name : {L"CORVAN", L"__CORVANE", L"", L"VOHR_CORVANE"})
        EXPECT_FALSE(TestHost::runCommand(name)) << name;
    EXPECT_FALSE(TestHost::runCommand(nullptr));
    EXPECT_EQ(runs, 4);
}

TEST_F(CommandStackTest, ALocalisedNameRunsTooButOnlyWithoutUnderscore)
{
    // In SetUp the two names differ only by the underscore. Here they are different words, which
    // shows which of them was matched.
    ASSERT_EQ(stack->addCommand(L"OTHER", L"_BREAKALL", L"BRECHEN", ACRX_CMD::kModal, countOtherRun), Acad::eOk);
    EXPECT_TRUE(TestHost::runCommand(L"brechen"));
    EXPECT_FALSE(TestHost::runCommand(L"_BRECHEN")) << "an underscore asks for the global name";
    EXPECT_TRUE(TestHost::runCommand(L"_BREAKALL"));
    EXPECT_EQ(otherRuns, 2);
    EXPECT_EQ(runs, 0);
}

TEST_F(CommandStackTest, RemovingTheGroupRemovesItsCommandsOnly)
{
    ASSERT_EQ(stack->addCommand(L"OTHER", L"_OTHER", L"OTHER", ACRX_CMD::kModal, countOtherRun), Acad::eOk);
    EXPECT_EQ(stack->removeGroup(L"VOHR_CORVANE"), Acad::eOk);
    EXPECT_FALSE(TestHost::runCommand(L"CORVANE"));
    EXPECT_FALSE(TestHost::runCommand(L"_CORVANE"));
    EXPECT_FALSE(stack->hasCommand(L"CORVANE"));
    EXPECT_TRUE(TestHost::runCommand(L"OTHER"));
    // Removing a group that is already gone is reported, not silently accepted.
    EXPECT_EQ(stack->removeGroup(L"VOHR_CORVANE"), Acad::eKeyNotFound);
    EXPECT_EQ(runs, 0);
}

TEST_F(CommandStackTest, AddingRefusesDuplicatesAndIncompleteCommands)
{
    // The new global name equals the local name of the existing command, so it is refused although
    // the local name CV is free.
    EXPECT_EQ(stack->addCommand(L"VOHR_CORVANE", L"CORVANE", L"CV", ACRX_CMD::kModal, countOtherRun),
              Acad::eDuplicateKey);
    EXPECT_EQ(stack->addCommand(L"G", L"_X", L"X", ACRX_CMD::kModal, nullptr), Acad::eInvalidInput);
    EXPECT_EQ(stack->addCommand(L"G", nullptr, L"X", ACRX_CMD::kModal, countOtherRun), Acad::eInvalidInput);
    // Only the command from SetUp is left, unchanged: a refused command leaves no partial entry.
    ASSERT_EQ(stack->commands().size(), 1u);
    const AcEdCommandStack::Command& c = stack->commands()[0];
    EXPECT_EQ(c.group, L"VOHR_CORVANE");
    EXPECT_EQ(c.globalName, L"_CORVANE");
    EXPECT_EQ(c.localName, L"CORVANE");
    EXPECT_EQ(c.flags, ACRX_CMD::kModal);
}

TEST_F(CommandStackTest, ACommandMayRemoveItsOwnGroup)
{
    ASSERT_EQ(stack->addCommand(L"SELF", L"_GONE", L"GONE", ACRX_CMD::kModal, removeOwnGroup), Acad::eOk);
    // The command deletes its own entry while it runs, so runCommand must not touch that entry
    // after the call. This run still counts as successful; the next one finds nothing.
    EXPECT_TRUE(TestHost::runCommand(L"GONE"));
    EXPECT_FALSE(TestHost::runCommand(L"GONE"));
}

TEST_F(CommandStackTest, ResetEmptiesTheStack)
{
    // Since a reset also discards commands, SetUp has to add its command after the reset and not
    // before.
    TestHost::reset();
    EXPECT_FALSE(TestHost::runCommand(L"CORVANE"));
    EXPECT_TRUE(TestHost::commandStack()->commands().empty());
}

TEST(SystemRegistryTest, HoldsTheHostsObjectsUntilATestReplacesThem)
{
    TestHost::reset();
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxObject* linker = registry->at(L"DynamicLinker");
    ASSERT_NE(linker, nullptr);
    // Asks for a kind of linker, as the host may register an object of a derived class.
    EXPECT_TRUE(linker->isA()->isDerivedFrom(AcRxDynamicLinker::desc()));
    EXPECT_EQ(linker, TestHost::dynamicLinker());
    EXPECT_EQ(registry->at(L"ACAD_REGISTERED_COMMANDS"), TestHost::commandStack());

    // A foreign object in place of the command stack, and no linker at all.
    AcRxDictionary foreign;
    // atPut hands back the object it displaces. The registry now points to a local variable, which
    // the reset below must take out before the test ends.
    EXPECT_EQ(registry->atPut(L"ACAD_REGISTERED_COMMANDS", &foreign), TestHost::commandStack());
    // An entry under the right name can be of the wrong class, so code that fetches the stack has
    // to test the class before it casts.
    EXPECT_FALSE(registry->at(L"ACAD_REGISTERED_COMMANDS")->isKindOf(TestHost::commandStack()->isA()));
    // Storing null removes the key altogether.
    registry->atPut(L"DynamicLinker", nullptr);
    EXPECT_FALSE(registry->has(L"DynamicLinker"));

    TestHost::reset();
    EXPECT_EQ(registry->at(L"ACAD_REGISTERED_COMMANDS"), TestHost::commandStack());
    EXPECT_EQ(registry->at(L"DynamicLinker"), TestHost::dynamicLinker());
}

TEST(DynamicLinkerTest, RemembersWhatEachApplicationAsked)
{
    TestHost::reset();
    // Only the addresses matter; they serve as the identities of two applications.
    int app = 0, otherApp = 0;
    AcRxDynamicLinker* linker = TestHost::dynamicLinker();
    EXPECT_TRUE(linker->unlockApplication(&app));
    EXPECT_TRUE(linker->isUnlocked(&app));
    // Unlocking and MDI awareness are separate marks, and the first does not imply the second.
    EXPECT_FALSE(linker->isMDIAware(&app));
    EXPECT_TRUE(linker->registerAppMDIAware(&app));
    EXPECT_TRUE(linker->isMDIAware(&app));
    EXPECT_FALSE(linker->isUnlocked(&otherApp));
    TestHost::reset();
    // The reset clears the marks but keeps the linker object, so the pointer taken earlier is
    // still good.
    EXPECT_FALSE(linker->isUnlocked(&app));
}

} // namespace

// The module as the host sees it: loaded with LoadLibrary by the Windows
// stand-in host, driven through acrxEntryPoint. One program per host release,
// each against its release's host DLL. The test module is the real entry
// point and registration with a command body that only prints; the real
// module of the release is loaded as well when this build has it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/command_stack.h"
#include "host/rx.h"
#include "host/test_host.h"
#include "win_host.h"

#ifndef CORVANE_TEST_MODULE
#error "CORVANE_TEST_MODULE names the test module's file"
#endif

namespace {

constexpr const wchar_t* kTestModule = CORVANE_TEST_MODULE;

int CountCommandsOfGroup(const wchar_t* group)
{
    int n = 0;
    for (const auto& c : TestHost::commandStack()->commands())
        n += c.group == group ? 1 : 0;
    return n;
}

class ModuleEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        ASSERT_TRUE(module.Load(kTestModule)) << "cannot load the test module, error " << ::GetLastError();
        ASSERT_TRUE(module.HasEntryPoint());
    }
    void TearDown() override
    {
        module.Free();
        TestHost::reset();
    }
    WinHost::LoadedModule module;
};

TEST_F(ModuleEntryTest, InitialisationRegistersTheCommandUnderBothNamesAndUnloadRemovesIt)
{
    ASSERT_EQ(module.ApiVersion(), CORVANE_HOST_RELEASE);
    ASSERT_EQ(module.Send(AcRx::kInitAppMsg), 0);

    EXPECT_TRUE(TestHost::dynamicLinker()->isUnlocked(module.AppPacket()));
    EXPECT_TRUE(TestHost::dynamicLinker()->isMDIAware(module.AppPacket()));
    const auto& commands = TestHost::commandStack()->commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].group, L"VOHR_CORVANE");
    EXPECT_EQ(commands[0].globalName, L"_CORVANE");
    EXPECT_EQ(commands[0].localName, L"CORVANE");
    EXPECT_EQ(commands[0].flags, 0);
    EXPECT_EQ(commands[0].uiContext, nullptr);
    EXPECT_EQ(commands[0].functionCode, -1);
    EXPECT_EQ(commands[0].resourceHandle, reinterpret_cast<HINSTANCE>(module.Handle()));

    for (const wchar_t* name : {L"CORVANE", L"_CORVANE"}) {
        TestHost::clearCommandLine();
        EXPECT_TRUE(TestHost::runCommand(name)) << name;
        EXPECT_EQ(TestHost::commandLine(), L"\ntest command ran") << name;
    }

    ASSERT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), 0);
    TestHost::clearCommandLine();
    EXPECT_FALSE(TestHost::runCommand(L"CORVANE"));
    EXPECT_FALSE(TestHost::runCommand(L"_CORVANE"));
    EXPECT_EQ(TestHost::commandLine(), L"");
    EXPECT_TRUE(module.Free());
}

TEST_F(ModuleEntryTest, EveryHostMessageIsAnsweredWithZero)
{
    // Before initialisation, in between and after the unload message; the
    // messages the module does not handle change nothing.
    for (int code = 0; code <= 16; ++code) {
        if (code == AcRx::kInitAppMsg || code == AcRx::kUnloadAppMsg)
            continue;
        EXPECT_EQ(module.Send(static_cast<AcRx::AppMsgCode>(code)), 0) << "before init, message " << code;
    }
    EXPECT_EQ(TestHost::commandStack()->commands().size(), 0u);
    ASSERT_EQ(module.Send(AcRx::kInitAppMsg), 0);
    for (int code : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 99, -1})
        EXPECT_EQ(module.Send(static_cast<AcRx::AppMsgCode>(code)), 0) << "message " << code;
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), 1);
    EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
    EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0); // a second unload is harmless
}

// A registry entry that is missing or holds something else leaves that step
// undone and the host unharmed; the other steps still run.
struct RegistryCase {
    const char* name;
    const wchar_t* key;
    bool foreign; // replace the entry by an object of another class (else remove it)
    bool expectRegistered;
    bool expectLinkerAsked;
};

class RegistryEntryTest : public ModuleEntryTest, public ::testing::WithParamInterface<RegistryCase> {};

TEST_P(RegistryEntryTest, LeavesTheHostUnharmed)
{
    const RegistryCase& c = GetParam();
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxDictionary foreignObject;
    AcRxObject* original = registry->atPut(c.key, c.foreign ? &foreignObject : nullptr);
    ASSERT_NE(original, nullptr);

    EXPECT_EQ(module.Send(AcRx::kInitAppMsg), 0);
    EXPECT_EQ(module.Send(static_cast<AcRx::AppMsgCode>(3)), 0);

    // The test host's own objects, reached without the registry.
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), c.expectRegistered ? 1 : 0);
    EXPECT_EQ(TestHost::dynamicLinker()->isUnlocked(module.AppPacket()), c.expectLinkerAsked);
    EXPECT_EQ(TestHost::dynamicLinker()->isMDIAware(module.AppPacket()), c.expectLinkerAsked);
    EXPECT_EQ(TestHost::runCommand(L"CORVANE"), c.expectRegistered);

    EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
    // Unloading removes what was registered, and with the command stack
    // missing it has nothing to remove and touches nothing.
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), 0);
    registry->atPut(c.key, original);
    EXPECT_TRUE(module.Free());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RegistryEntryTest,
    ::testing::Values(RegistryCase{"NoCommandStack", L"ACAD_REGISTERED_COMMANDS", false, false, true},
                      RegistryCase{"ForeignCommandStack", L"ACAD_REGISTERED_COMMANDS", true, false, true},
                      RegistryCase{"NoDynamicLinker", L"DynamicLinker", false, true, false},
                      RegistryCase{"ForeignDynamicLinker", L"DynamicLinker", true, true, false}),
    [](const ::testing::TestParamInfo<RegistryCase>& p) { return std::string(p.param.name); });

#if CORVANE_HOST_RELEASE < 19
// Releases 17 and 18 find the command stack's class by name in the registry's
// class dictionary: without it nothing can be registered, and nothing breaks.
TEST_F(ModuleEntryTest, WithoutTheClassDictionaryNothingIsRegistered)
{
    AcRxDictionary* registry = acrxSysRegistry();
    AcRxObject* original = registry->atPut(L"ClassDictionary", nullptr);
    EXPECT_EQ(module.Send(AcRx::kInitAppMsg), 0);
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), 0);
    EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
    registry->atPut(L"ClassDictionary", original);

    // Once the dictionary is back, a new initialisation finds the class.
    EXPECT_EQ(module.Send(AcRx::kInitAppMsg), 0);
    EXPECT_EQ(CountCommandsOfGroup(L"VOHR_CORVANE"), 1);
    EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
}
#endif

TEST(ModuleLoadTest, LoadsAndFreesRepeatedly)
{
    TestHost::reset();
    for (int round = 0; round < 3; ++round) {
        WinHost::LoadedModule module;
        ASSERT_TRUE(module.Load(kTestModule)) << "round " << round;
        EXPECT_EQ(module.Send(AcRx::kInitAppMsg), 0);
        EXPECT_TRUE(TestHost::runCommand(L"CORVANE"));
        EXPECT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
        EXPECT_TRUE(module.Free());
        EXPECT_EQ(::GetModuleHandleW(kTestModule), nullptr) << "the module stayed loaded";
    }
    TestHost::reset();
}

#ifdef CORVANE_REAL_MODULE
// The deliverable itself: loaded, initialised, its command run under both
// names (the dialog is cancelled as soon as it is up), unloaded and freed.
TEST(RealModuleTest, RunsUnderBothNamesBetweenInitialisationAndUnload)
{
    TestHost::reset();
    HWND mainWindow = WinHost::CreateMainWindow();
    ASSERT_NE(mainWindow, nullptr);
    WinHost::LoadedModule module;
    ASSERT_TRUE(module.Load(CORVANE_REAL_MODULE)) << "error " << ::GetLastError();
    ASSERT_TRUE(module.HasEntryPoint());
    EXPECT_EQ(module.ApiVersion(), CORVANE_HOST_RELEASE);
    ASSERT_EQ(module.Send(AcRx::kInitAppMsg), 0);

    for (const wchar_t* name : {L"CORVANE", L"_CORVANE"}) {
        TestHost::clearCommandLine();
        // Cancel the dialog from another thread once the host's thread shows
        // one (bounded wait).
        const DWORD hostThread = ::GetCurrentThreadId();
        std::thread canceller([hostThread] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                GUITHREADINFO info{};
                info.cbSize = sizeof(info);
                if (::GetGUIThreadInfo(hostThread, &info) && info.hwndActive != nullptr) {
                    wchar_t cls[32] = {};
                    ::GetClassNameW(info.hwndActive, cls, 32);
                    if (std::wstring(cls) == L"#32770") {
                        ::PostMessageW(info.hwndActive, WM_COMMAND, IDCANCEL, 0);
                        return;
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        EXPECT_TRUE(TestHost::runCommand(name)) << name;
        canceller.join();
        EXPECT_NE(TestHost::commandLine().find(L"\nCorvane v. 2.0.0.18 started..."), std::wstring::npos)
            << name;
    }

    ASSERT_EQ(module.Send(AcRx::kUnloadAppMsg), 0);
    EXPECT_FALSE(TestHost::runCommand(L"CORVANE"));
    EXPECT_FALSE(TestHost::runCommand(L"_CORVANE"));
    EXPECT_TRUE(module.Free());
    WinHost::DestroyMainWindow(mainWindow);
    TestHost::reset();
}
#endif

} // namespace

// The command body: the start line with the module's version, the ways of
// closing the dialog at once, and a dialog that cannot be created.
#include "dialog_harness.h"

#include "engine/div_data.h"
#include "platform/win/atl_module.h"
#include "shell/module_entry.h"
#include "shell/module_version.h"
#include "shell/text_table.h"

namespace dlgtest {
namespace {

int Count(const std::wstring& text, const std::wstring& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(ModuleVersion, ReadsTheFileVersionOrGivesAnEmptyText)
{
    EXPECT_EQ(L"2.0.0.18", ReadModuleVersion());

    // A module without a version block: the host DLL has none.
    HINSTANCE saved = ModuleInstance;
    ModuleInstance = ::GetModuleHandleW(L"acdb19.dll");
    ASSERT_NE(nullptr, ModuleInstance);
    EXPECT_EQ(L"", ReadModuleVersion());
    ModuleInstance = saved;
}

using BreakCommandTest = DialogTest;

struct CloseCase {
    const char* name;
    std::function<void(HWND)> close;
};

TEST_F(BreakCommandTest, EveryWayOfClosingAtOnceEndsTheCommandAfterOneOpening)
{
    const std::vector<CloseCase> cases = {
        {"the CLOSE button", [](HWND d) { Click(d, IDC_CLOSE); }},
        {"the Esc key", [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_CLOSE), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"Enter on the default button", [](HWND d) { ::PostMessageW(::GetDlgItem(d, IDC_CLOSE), WM_KEYDOWN, VK_RETURN, 0); }},
        {"the title-bar close", [](HWND d) { ::PostMessageW(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost::clearCommandLine();
        int openings = 0;
        RunCommandWith([&] {
            HWND d = WaitForDialog();
            ASSERT_NE(nullptr, d);
            ++openings;
            c.close(d);
            ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
        });
        EXPECT_EQ(1, openings);
        const std::wstring line = TestHost::commandLine();
        EXPECT_EQ(0u, line.find(L"\nCorvane v. 2.0.0.18 started...")) << "command line: " << std::string(line.begin(), line.end());
        EXPECT_EQ(1, Count(line, L"started..."));
        EXPECT_TRUE(TestHost::selectionPrompts().empty());
        EXPECT_EQ((std::vector<AcDbObjectId>{a, b}), LiveIds()); // drawing unchanged
        EXPECT_TRUE(AbortRequested.load()); // the cancel path ran
    }
}

TEST_F(BreakCommandTest, ADialogThatCannotBeCreatedEndsTheCommandOnce)
{
    // A resource module without dialog template 129.
    ATL::AtlModule().Init(::GetModuleHandleW(L"acdb19.dll"));
    RunCommandWith([] {}, 20s);
    ATL::AtlModule().Init(ModuleInstance);

    EXPECT_EQ(1, Count(TestHost::commandLine(), L"\nCorvane v. 2.0.0.18 started..."));
    EXPECT_EQ(nullptr, FindDialog());
    EXPECT_EQ(nullptr, CurrentTextTable); // the run's table is gone
}

} // namespace
} // namespace dlgtest

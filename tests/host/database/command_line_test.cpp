// Command-line output (acutPrintf, where %s takes a wide string) and the
// main window.
#include <string>

#include "drawing_fixture.h"

namespace {

// Checks that the texts written with acutPrintf are formatted and joined into one command-line
// text, and that the main window is null until a test sets it. The host's state is global, hence
// the reset on both sides of a test.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { TestHost::reset(); }
    void TearDown() override { TestHost::reset(); }
};

TEST_F(CommandLineTest, FormatsLikePrintfWithWideStrings)
{
    // The result is the number of characters written: 1 for the line break, 11 + 8 + 11 for the
    // rest, 31 in all.
    EXPECT_EQ(acutPrintf(L"\nCorvane v. %s started...", L"2.0.0.18"), 31);
    acutPrintf(L" %d%% of %5.2f [%c] %-3s|", 50, 3.14159, L'x', L"ab");
    acutPrintf(L"%ls too", L"wide");
    EXPECT_EQ(TestHost::commandLine(), L"\nCorvane v. 2.0.0.18 started... 50% of  3.14 [x] ab |wide too");
}

TEST_F(CommandLineTest, LongOutputIsNotCut)
{
    const std::wstring line(5000, L'#');
    acutPrintf(L"<%s>", line.c_str());
    EXPECT_EQ(TestHost::commandLine(), L"<" + line + L">");
    TestHost::clearCommandLine();
    EXPECT_TRUE(TestHost::commandLine().empty());
}

TEST_F(CommandLineTest, TheMainWindowIsWhatTheHostSet)
{
    EXPECT_EQ(adsw_acadMainWnd(), nullptr);
    HWND window = reinterpret_cast<HWND>(0x5150);
    TestHost::setMainWindow(window);
    EXPECT_EQ(adsw_acadMainWnd(), window);
    TestHost::reset();
    EXPECT_EQ(adsw_acadMainWnd(), nullptr);
}

} // namespace

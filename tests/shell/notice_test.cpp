// Notices as the user sees them (the recorded message boxes) and the debug
// output.
#include <gtest/gtest.h>

#include <thread>

#include "host/test_host.h"
#include "host/win_shim.h"
#include "shell/notice.h"

namespace {

// Each test starts from a reset host, so the boxes and debug lines it counts are its own.
class NoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestHost::reset();
        TestHost::setMainWindow(mainWindow);
    }
    void TearDown() override { TestHost::reset(); }

    // An arbitrary non-null value, not a real window. It is set before SetUp runs, and the tests
    // only compare it with the recorded owner.
    HWND mainWindow = reinterpret_cast<HWND>(0x1234);
};

TEST_F(NoticeTest, ShowsAnExclamationBoxOwnedByTheMainWindow)
{
    ShowNotice(L"Error 17.002");
    const auto boxes = TestHost::messageBoxes();
    // Fatal on purpose, because the lines below index boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Error 17.002");
    EXPECT_EQ(boxes[0].caption, L"Corvane Message");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    // MB_OK is 0 and MB_ICONEXCLAMATION is 0x30, so this pins the number as well as the names.
    EXPECT_EQ(boxes[0].type, 0x30u);
    EXPECT_EQ(boxes[0].owner, mainWindow);
    EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
}

TEST_F(NoticeTest, BoxesAreRecordedInOrderWithTheirThreads)
{
    ShowNotice(L"");
    std::thread::id worker;
    std::thread engine([&] {
        worker = std::this_thread::get_id();
        ShowNotice(L"PointerObject error #1133");
    });
    // Joining before the third notice fixes the order of the boxes and makes worker ready to read
    // on this thread.
    engine.join();
    ShowNotice(L"Attention!\nsecond line");
    EXPECT_EQ(TestHost::messageBoxTexts(),
              (std::vector<std::wstring>{L"", L"PointerObject error #1133", L"Attention!\nsecond line"}));
    EXPECT_EQ(TestHost::messageBoxes()[1].thread, worker);
}

TEST_F(NoticeTest, ReturnsOnlyWhenTheBoxIsAnswered)
{
    // The handler plays the user; it sees the box already recorded.
    std::size_t recordedWhenShown = 0;
    TestHost::setMessageBoxHandler([&](const TestHost::MessageBoxRecord& box) {
        // Counted inside the handler, while ShowNotice is still waiting. The value stays 0 if the
        // handler never runs, so the final check for 1 also proves that it ran.
        recordedWhenShown = TestHost::messageBoxes().size();
        EXPECT_EQ(box.text, L"Error 105");
        return IDOK;
    });
    ShowNotice(L"Error 105");
    EXPECT_EQ(recordedWhenShown, 1u);
}

TEST_F(NoticeTest, DebugOutputIsPassedOnAsIs)
{
    DebugOutput(L"\nUpgrade open error: 26");
    DebugOutput(L"");
    // The leading line break and the empty text must both come back unchanged, as two separate
    // entries.
    EXPECT_EQ(TestHost::debugOutput(), (std::vector<std::wstring>{L"\nUpgrade open error: 26", L""}));
    EXPECT_TRUE(TestHost::messageBoxes().empty());
}

} // namespace

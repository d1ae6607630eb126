// The whole road of a break as a user drives it, and what the dialog does
// when it is closed during a break, while the engine shows a notice, and
// while the host's main thread waits for a worker.
#include "dialog_harness.h"

#include <atomic>

#include "engine/div_data.h"
#include "shell/module_entry.h"
#include "shell/text_table.h"

namespace dlgtest {
namespace {

class CommandRoad : public DialogTest {
protected:
    // A grid of n horizontal and n vertical lines at height z, 10 apart.
    std::vector<AcDbObjectId> AddGrid(int n, double z)
    {
        std::vector<AcDbObjectId> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(AddLine(-5, 10.0 * i, 10.0 * n, 10.0 * i, z));
            ids.push_back(AddLine(10.0 * i, -5, 10.0 * i, 10.0 * n, z));
        }
        return ids;
    }
    // Presses SELECT with the picks scripted, and returns the reopened dialog.
    HWND SelectOnCommandLine(HWND dialog, const std::vector<AcDbObjectId>& picks)
    {
        TestHost::pickObjects(picks);
        Click(dialog, IDC_SELECT);
        EXPECT_TRUE(PollUntil([&] { return !::IsWindow(dialog); }));
        return WaitForDialog(dialog);
    }
};

TEST_F(CommandRoad, SelectBreakAndCloseLikeAUser)
{
    // Two lines that cross once, and one that meets neither: the two are
    // replaced by their four halves, the third stays as it is.
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0), c = AddLine(20, 0, 30, 0);
    bool animated = false;
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(L"Objects are not selected...", ItemText(d, IDC_STATUS));
        EXPECT_EQ(L"No selection", ItemText(d, IDC_COUNT));
        EXPECT_EQ(L"Status:", ItemText(d, IDC_STATUS_CAPTION));
        EXPECT_FALSE(ItemEnabled(d, IDC_BREAK_IT_ALL));
        EXPECT_TRUE(ItemEnabled(d, IDC_SELECT));

        CMainDlg* first = DialogObject(d);
        d = SelectOnCommandLine(d, {a, b, c});
        ASSERT_NE(nullptr, d);
        EXPECT_EQ(first, DialogObject(d)) << "the same dialog object is opened again";
        EXPECT_EQ(L"3", ItemText(d, IDC_COUNT));
        EXPECT_EQ(L"Ready to break...", ItemText(d, IDC_STATUS));
        EXPECT_TRUE(ItemEnabled(d, IDC_BREAK_IT_ALL));

        CMainDlg* dlg = DialogObject(d);
        const std::size_t frameBefore = dlg->CurrentFrame;
        Click(d, IDC_BREAK_IT_ALL);
        // The status first, then both buttons disabled, in the same handler.
        EXPECT_TRUE(PollUntil([&] {
            return ItemText(d, IDC_STATUS) == L"Breaking is in process..." && !ItemEnabled(d, IDC_SELECT) &&
                   !ItemEnabled(d, IDC_BREAK_IT_ALL);
        }));
        // The engine's final pause keeps the animation going for 300 ms at least.
        animated = PollUntil([&] { return dlg->CurrentFrame != frameBefore && CurrentDivData->InProgress; }, 2s);

        ASSERT_TRUE(PollUntil([&] {
            return ItemText(d, IDC_COUNT) == L"No selection" &&
                   ItemText(d, IDC_STATUS) == L"Objects are not selected..." && ItemEnabled(d, IDC_SELECT);
        }));
        EXPECT_FALSE(ItemEnabled(d, IDC_BREAK_IT_ALL));
        EXPECT_FALSE(CurrentDivData->InProgress);
        EXPECT_EQ(nullptr, dlg->AnimationThread);
        // The logo keeps the last frame drawn; the next break goes on from
        // the frame after it.
        const std::size_t next = dlg->CurrentFrame;
        ASSERT_GE(next, 1u);
        EXPECT_EQ(dlg->Frames[next - 1]->OwnedBitmap, dlg->CurrentFrameBitmap.load());
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    EXPECT_EQ(std::vector<std::wstring>{L"Select objects to break:"}, TestHost::selectionPrompts());
    EXPECT_TRUE(animated) << "the logo did not animate during the break";
    const std::vector<AcDbObjectId> live = LiveIds();
    EXPECT_EQ(5u, live.size());
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_FALSE(c.isErased());
    EXPECT_TRUE(TestHost::violations().empty());
    EXPECT_TRUE(TestHost::messageBoxes().empty());
}

TEST_F(CommandRoad, CloseDuringALongBreakKeepsFinishedGroupsAndErasesNothing)
{
    // Group one (z = 0) is two crossing lines and is finished at once; group
    // two (z = 10) is a slowed-down grid that the user cancels.
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    const std::vector<AcDbObjectId> grid = AddGrid(10, 10.0);
    std::vector<AcDbObjectId> picks{a, b};
    picks.insert(picks.end(), grid.begin(), grid.end());
    bool endTextsSeen = false;
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        d = SelectOnCommandLine(d, picks);
        ASSERT_NE(nullptr, d);
        TestHost::setCurveOperationDelay(std::chrono::microseconds(2000));
        const int locksBefore = TestHost::locksTaken();
        Click(d, IDC_BREAK_IT_ALL);
        // Two locks per copied entity (the copy and its properties), then one
        // per appended piece: the four halves of group one are in the drawing.
        ASSERT_TRUE(PollUntil([&] { return TestHost::locksTaken() >= locksBefore + 2 * int(picks.size()) + 4; }, 20s));
        ASSERT_TRUE(CurrentDivData->InProgress);
        Click(d, IDC_CLOSE);
        while (::IsWindow(d)) {
            endTextsSeen = endTextsSeen || ItemText(d, IDC_COUNT) == L"No selection" ||
                           ItemText(d, IDC_STATUS) == L"Objects are not selected...";
            std::this_thread::sleep_for(2ms);
        }
    });
    TestHost::setCurveOperationDelay(std::chrono::microseconds(0));
    EXPECT_FALSE(endTextsSeen) << "the end-of-break texts appeared after CLOSE";
    // The command returned only after the engine ended: nothing changes now.
    const std::vector<AcDbObjectId> live = LiveIds();
    EXPECT_EQ(picks.size() + 4, live.size()) << "group one's pieces stay, beside every source";
    for (const AcDbObjectId& id : picks)
        EXPECT_FALSE(id.isErased());
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(live, LiveIds());
    EXPECT_TRUE(TestHost::violations().empty());
}

TEST_F(CommandRoad, ANoticeShownWhileTheUserClosesIsClosedByTheHostAndTheCommandEnds)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    TestHost::startClosingMessageBoxes(1500ms);
    bool boxSeen = false;
    RunCommandWith(
        [&] {
            HWND d = WaitForDialog();
            ASSERT_NE(nullptr, d);
            d = SelectOnCommandLine(d, {a, b});
            ASSERT_NE(nullptr, d);
            TestHost::refuseAppends(1); // the first piece: "Error 400-0011"
            Click(d, IDC_BREAK_IT_ALL);
            boxSeen = PollUntil([] { return ::FindWindowW(L"#32770", L"Corvane Message") != nullptr; });
            Click(d, IDC_CLOSE);
            EXPECT_TRUE(PollUntil([&] { return !::IsWindow(d); }, 20s));
        },
        30s);
    TestHost::startClosingMessageBoxes(300ms);
    EXPECT_TRUE(boxSeen);
    const auto boxes = TestHost::messageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(L"Error 400-0011", boxes.front().text);
    EXPECT_EQ(L"Corvane Message", boxes.front().caption);
    EXPECT_EQ(HostMainWindow(), boxes.front().owner);
    EXPECT_EQ(nullptr, ::FindWindowW(L"#32770", L"Corvane Message"));
}

TEST_F(CommandRoad, TheWorkersUpdatesGetThroughWhileTheMainThreadWaitsForIt)
{
    // A "BREAK IT ALL" command that reaches the dialog during a break makes
    // the main thread wait for the running worker, whose three control
    // updates must reach the main thread meanwhile. A CLOSE sent to the
    // dialog during that wait is turned away, not started a second time.
    // The grid is slowed down so that the wait lasts long enough to send to.
    const std::vector<AcDbObjectId> grid = AddGrid(4, 0.0);
    std::atomic<bool> sentCloseReturned{false};
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        d = SelectOnCommandLine(d, grid);
        ASSERT_NE(nullptr, d);
        TestHost::setCurveOperationDelay(std::chrono::microseconds(3000));
        CMainDlg* dlg = DialogObject(d);
        Click(d, IDC_BREAK_IT_ALL);
        ASSERT_TRUE(PollUntil([&] { return dlg->BreakWorker != nullptr && CurrentDivData->InProgress; }));
        ::PostMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_BREAK_IT_ALL, BN_CLICKED), 0);
        ASSERT_TRUE(PollUntil([&] { return dlg->WaitingForThread.load(); }, 5s));
        DWORD_PTR ignored = 0;
        sentCloseReturned = ::SendMessageTimeoutW(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0, SMTO_NORMAL,
                                                  5000, &ignored) != 0;
        ASSERT_TRUE(PollUntil([&] {
            return !dlg->WaitingForThread && ItemText(d, IDC_COUNT) == L"No selection" && ItemEnabled(d, IDC_SELECT);
        }));
        EXPECT_TRUE(::IsWindow(d)) << "the CLOSE sent during the wait ended the dialog";
        // The second break (over the used-up selection) ends as well.
        ASSERT_TRUE(PollUntil([&] { return !CurrentDivData->InProgress; }));
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    TestHost::setCurveOperationDelay(std::chrono::microseconds(0));
    EXPECT_TRUE(sentCloseReturned) << "a message sent to the waiting main thread was not served";
    for (const AcDbObjectId& id : grid)
        EXPECT_TRUE(id.isErased()) << "the first break did not finish";
}

TEST_F(CommandRoad, ACancelledRunLeavesNothingForTheNext)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    RunCommandWith([] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        Click(d, IDC_CLOSE);
        PollUntil([&] { return !::IsWindow(d); });
    });
    ASSERT_TRUE(AbortRequested.load());
    bool abortClear = false;
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        abortClear = !AbortRequested.load();
        EXPECT_EQ(L"No selection", ItemText(d, IDC_COUNT)) << "the earlier run's selection carried over";
        d = SelectOnCommandLine(d, {a, b});
        ASSERT_NE(nullptr, d);
        Click(d, IDC_BREAK_IT_ALL);
        ASSERT_TRUE(PollUntil([&] { return ItemText(d, IDC_COUNT) == L"No selection"; }));
        Click(d, IDC_CLOSE);
        PollUntil([&] { return !::IsWindow(d); });
    });
    EXPECT_TRUE(abortClear);
    EXPECT_EQ(4u, LiveIds().size());
}


TEST_F(CommandRoad, WithoutItsImagesAndVersionTheDialogStillSelectsBreaksAndCloses)
{
    // The images and the version come from ModuleInstance; here it names a
    // module that has neither (the template still comes from this program).
    // No frame may be measured or drawn, the buttons have no skin, and the
    // version parts of the start line and the title are empty.
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    const HINSTANCE saved = ModuleInstance;
    ModuleInstance = ::GetModuleHandleW(L"acdb19.dll");
    const wchar_t* title = L"Corvane (v.)";
    RunCommandWith([&] {
        HWND d = WaitForDialog(nullptr, title);
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);
        EXPECT_EQ(nullptr, dlg->CurrentFrameBitmap.load());
        EXPECT_EQ(nullptr, dlg->LogoBackground);
        EXPECT_EQ(nullptr, dlg->SkinBitmap.get());
        EXPECT_EQ(dlg->LogoRect.left, dlg->LogoRect.right);
        TestHost::pickObjects({a, b});
        Click(d, IDC_SELECT);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
        d = WaitForDialog(d, title);
        ASSERT_NE(nullptr, d);
        Click(d, IDC_BREAK_IT_ALL);
        ASSERT_TRUE(PollUntil([&] { return ItemText(d, IDC_COUNT) == L"No selection" && ItemEnabled(d, IDC_SELECT); }));
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    }, 60s, title);
    ModuleInstance = saved;
    EXPECT_EQ(0u, TestHost::commandLine().find(L"\nCorvane v.  started..."));
    EXPECT_EQ(4u, LiveIds().size());
    EXPECT_TRUE(TestHost::violations().empty());
}

} // namespace
} // namespace dlgtest

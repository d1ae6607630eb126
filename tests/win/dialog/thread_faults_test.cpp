// The dialog's threads where they can go wrong: a dialog object deleted with
// threads still running, a break whose engine thread cannot be made, and a
// notice that the engine shows while the main thread waits and the user
// clicks the frozen dialog.
#include "dialog_harness.h"

#include <atomic>

#include "engine/div_data.h"

namespace dlgtest {
namespace {

HWND NoticeBox() { return ::FindWindowW(L"#32770", L"Corvane Message"); }

// Real input, as the user gives it: through the system's input stream.
void SendMouseClickAt(POINT screen)
{
    const int w = ::GetSystemMetrics(SM_CXSCREEN), h = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3] = {};
    for (INPUT& i : in) {
        i.type = INPUT_MOUSE;
        i.mi.dx = MulDiv(screen.x, 65535, w - 1);
        i.mi.dy = MulDiv(screen.y, 65535, h - 1);
    }
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(3, in, sizeof(INPUT));
}

void SendKey(WORD vk)
{
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, in, sizeof(INPUT));
}

// A point of the dialog's client area that no other window covers.
bool UncoveredPoint(HWND dialog, POINT& point)
{
    RECT rc{};
    ::GetClientRect(dialog, &rc);
    for (int y = rc.bottom - 5; y > rc.top; y -= 7) {
        for (int x = rc.left + 5; x < rc.right; x += 7) {
            POINT p{x, y};
            ::ClientToScreen(dialog, &p);
            if (::GetAncestor(::WindowFromPoint(p), GA_ROOT) == dialog) {
                point = p;
                return true;
            }
        }
    }
    return false;
}

class DialogThreadFaults : public DialogTest {
protected:
    // The dialog as it opens again after "SELECT" picked the objects, or null.
    static HWND OpenWithSelection(const std::vector<AcDbObjectId>& picks)
    {
        const HWND first = WaitForDialog();
        if (first == nullptr)
            return nullptr;
        TestHost::pickObjects(picks);
        Click(first, IDC_SELECT);
        if (!PollUntil([&] { return !::IsWindow(first); }))
            return nullptr;
        return WaitForDialog(first);
    }
};

// A hover poll still running and a worker that still sends to this thread:
// the destructor stops each and serves what it sends while it joins.
TEST_F(DialogThreadFaults, TheDestructorStopsAndJoinsEveryThreadLeftRunning)
{
    struct Case {
        const char* name;
        bool hoverPoll;
        bool sendingWorker;
    };
    for (const Case& c : {Case{"hover poll", true, false}, Case{"sending worker", false, true},
                          Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        auto dialog = std::make_unique<CMainDlg>();
        std::atomic<int> answered{0};
        if (c.hoverPoll)
            dialog->HoverThread = new boost::thread(HoverThreadProc, dialog.get());
        if (c.sendingWorker) {
            const HWND mainWindow = HostMainWindow();
            dialog->BreakWorker = new boost::thread([mainWindow, &answered] {
                // As the worker's control updates: each send returns only
                // once the main thread has handled it.
                for (int i = 0; i < 3; ++i) {
                    boost::this_thread::sleep_for(boost::chrono::milliseconds(30));
                    if (::SendMessageW(mainWindow, WM_NULL, 0, 0) == 0)
                        ++answered;
                }
            });
        }
        {
            const Watchdog bound(std::chrono::seconds(20), std::string("deleting the dialog with a ") + c.name);
            dialog.reset();
        }
        EXPECT_EQ(c.sendingWorker ? 3 : 0, answered.load());
    }
    AbortRequested = false;
}

// The engine thread cannot be made: the break does not start, a notice
// says so, the animation stops, and the dialog is as it was before "BREAK IT
// ALL", so that the same selection can be broken again.
TEST_F(DialogThreadFaults, ABreakWhoseEngineThreadCannotStartLeavesTheDialogUsable)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    bool restored = false, brokeLater = false;
    RunCommandWith([&] {
        const HWND d = OpenWithSelection({a, b});
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);

        RefuseEngineThreadStarts(1);
        Click(d, IDC_BREAK_IT_ALL);
        restored = PollUntil([&] {
            return !TestHost::messageBoxes().empty() && ItemEnabled(d, IDC_SELECT) &&
                   ItemEnabled(d, IDC_BREAK_IT_ALL) && ItemText(d, IDC_STATUS) == L"Ready to break...";
        });
        EXPECT_FALSE(CurrentDivData->InProgress);
        EXPECT_EQ(nullptr, dlg->AnimationThread) << "the animation was left running";
        EXPECT_TRUE(ItemEnabled(d, IDC_CLOSE));
        EXPECT_EQ(L"2", ItemText(d, IDC_COUNT));

        // The same selection breaks on the next try.
        Click(d, IDC_BREAK_IT_ALL);
        brokeLater = PollUntil([&] { return ItemText(d, IDC_COUNT) == L"No selection" && ItemEnabled(d, IDC_SELECT); });
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    RefuseEngineThreadStarts(0);
    EXPECT_TRUE(restored) << "the dialog was not given back after the failed start";
    EXPECT_TRUE(brokeLater);
    const auto boxes = TestHost::messageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Error #TH01: the break could not be started.", boxes.front().text);
    EXPECT_EQ(HostMainWindow(), boxes.front().owner);
    EXPECT_TRUE(a.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_EQ(4u, LiveIds().size());
}

// "CLOSE" while the engine shows a notice: the main thread waits for the
// worker, which waits for the engine, which waits for the box. The user
// clicks the frozen dialog, then presses Enter: the key must reach the box
// (the clicks must not hold it back), and the command then ends.
TEST_F(DialogThreadFaults, ANoticeDuringAWaitIsClosedByTheKeyboardAfterClicksOnTheDialog)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10), b = AddLine(0, 10, 10, 0);
    TestHost::stopClosingMessageBoxes(); // only the user closes the box here
    bool waited = false, clicked = false, closedByKey = false;
    RunCommandWith(
        [&] {
            const HWND d = OpenWithSelection({a, b});
            ASSERT_NE(nullptr, d);
            CMainDlg* dlg = DialogObject(d);

            TestHost::refuseAppends(1); // the first piece: "Error 400-0011"
            Click(d, IDC_BREAK_IT_ALL);
            ASSERT_TRUE(PollUntil([] { return NoticeBox() != nullptr && ::IsWindowVisible(NoticeBox()); }));
            Click(d, IDC_CLOSE);
            waited = PollUntil([&] { return dlg->WaitingForThread.load(); });

            // The box takes the keyboard when it is shown. On a display that
            // has not yet given any window the focus (a fresh Xvfb with no
            // window manager), Wine leaves the foreground with the desktop
            // and the box has to be brought forward as the system would.
            const auto boxIsForeground = [] { return ::GetForegroundWindow() == NoticeBox(); };
            bool boxHadKeyboard = PollUntil(boxIsForeground, 2s);
            if (!boxHadKeyboard) {
                ::SetForegroundWindow(NoticeBox());
                boxHadKeyboard = PollUntil(boxIsForeground, 2s);
            }
            POINT p{};
            clicked = UncoveredPoint(d, p);
            for (int i = 0; clicked && i < 3; ++i) {
                SendMouseClickAt(p);
                std::this_thread::sleep_for(50ms);
            }
            // The clicks neither activated the dialog nor reached it: the box
            // keeps the keyboard, and Enter closes it.
            std::this_thread::sleep_for(100ms);
            EXPECT_TRUE(boxHadKeyboard);
            EXPECT_EQ(NoticeBox(), ::GetForegroundWindow()) << "a click on the waiting dialog activated it";
            SendKey(VK_RETURN);
            closedByKey = PollUntil([] { return NoticeBox() == nullptr; }, 10s);
            if (!closedByKey)
                ::PostMessageW(NoticeBox(), WM_COMMAND, IDOK, 0); // let the test end
            EXPECT_TRUE(PollUntil([&] { return !::IsWindow(d); }, 20s));
        },
        60s);
    TestHost::startClosingMessageBoxes(300ms);
    EXPECT_TRUE(waited) << "the main thread did not wait for the worker";
    EXPECT_TRUE(clicked) << "no part of the dialog was left to click";
    EXPECT_TRUE(closedByKey) << "Enter did not reach the notice after the clicks on the dialog";
}

} // namespace
} // namespace dlgtest

// JoinServingSentMessages: a thread that needs the waiting thread (it sends
// it a message) still ends, what is posted to the waiting thread stays
// queued until the wait is over, and the keyboard and mouse input that
// reaches it meanwhile is dropped.
#include <atomic>

#include <gtest/gtest.h>

#include "dialog/ui_thread_wait.h"
#include "ui_driver.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

std::atomic<int> SentHandled{0};
std::atomic<int> PostedHandled{0};
constexpr UINT kSent = WM_APP + 1;
constexpr UINT kPosted = WM_APP + 2;

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kSent) {
        ++SentHandled;
        return 42;
    }
    if (msg == kPosted) {
        ++PostedHandled;
        return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A window of CountingProc on this thread: message-only under HWND_MESSAGE,
// else a top-level window at (100, 100), 300 by 200.
HWND MakeCountingWindow(DWORD style, HWND parent)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CorvaneWaitTest";
    ::RegisterClassW(&wc); // fails harmlessly once the class is there
    return ::CreateWindowExW(0, wc.lpszClassName, L"Wait test", style, 100, 100, 300, 200, parent, nullptr,
                             wc.hInstance, nullptr);
}

TEST(UiThreadWait, ServesSentMessagesAndLeavesPostedOnesQueued)
{
    HWND window = MakeCountingWindow(0, HWND_MESSAGE);
    ASSERT_NE(nullptr, window);
    SentHandled = PostedHandled = 0;

    // The thread posts first (user input arriving during the wait), then
    // sends three times (control updates, a message box's owner handling):
    // each send returns only once this thread has handled it.
    LRESULT answers[3] = {};
    boost::thread worker([&] {
        ::PostMessageW(window, kPosted, 0, 0);
        for (LRESULT& answer : answers)
            answer = ::SendMessageW(window, kSent, 0, 0);
    });
    {
        const dlgtest::Watchdog bound(std::chrono::seconds(20), "The wait for a sending thread");
        JoinServingSentMessages(worker);
    }

    EXPECT_FALSE(worker.joinable());
    EXPECT_EQ(3, SentHandled.load());
    for (LRESULT answer : answers)
        EXPECT_EQ(42, answer);
    EXPECT_EQ(0, PostedHandled.load()) << "a posted message was dispatched inside the wait";

    MSG msg;
    ASSERT_TRUE(::PeekMessageW(&msg, window, kPosted, kPosted, PM_REMOVE));
    ::DispatchMessageW(&msg);
    EXPECT_EQ(1, PostedHandled.load());

    // A thread that has already ended, and one that was never started.
    boost::thread ended([] {});
    ended.join();
    JoinServingSentMessages(ended);
    boost::thread none;
    JoinServingSentMessages(none);
    ::DestroyWindow(window);
}

TEST(UiThreadWait, DropsTheKeyboardAndMouseInputThatArrivesDuringTheWait)
{
    // A window of this thread with the keyboard; the thread waited for
    // types on the real keyboard (SendInput) and clicks into the window,
    // then posts and waits a moment for the input to arrive.
    HWND window = MakeCountingWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    ASSERT_NE(nullptr, window);
    ::SetForegroundWindow(window);
    ::SetFocus(window);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    ASSERT_EQ(window, ::GetFocus());
    RECT rc{};
    ::GetWindowRect(window, &rc);
    const POINT inside{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    PostedHandled = 0;

    boost::thread user([&] {
        INPUT in[4] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = 'A';
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        in[2].type = in[3].type = INPUT_MOUSE;
        for (int i = 2; i < 4; ++i) {
            in[i].mi.dx = MulDiv(inside.x, 65535, ::GetSystemMetrics(SM_CXSCREEN) - 1);
            in[i].mi.dy = MulDiv(inside.y, 65535, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        }
        in[2].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
        in[3].mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
        ::SendInput(4, in, sizeof(INPUT));
        ::PostMessageW(window, kPosted, 0, 0);
        boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    });
    {
        const dlgtest::Watchdog bound(std::chrono::seconds(20), "The wait for a thread that types");
        JoinServingSentMessages(user);
    }

    EXPECT_FALSE(::PeekMessageW(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE))
        << "a key typed during the wait is still queued";
    EXPECT_FALSE(::PeekMessageW(&msg, window, WM_LBUTTONDOWN, WM_LBUTTONUP, PM_NOREMOVE))
        << "a click given during the wait is still queued";
    EXPECT_TRUE(::PeekMessageW(&msg, window, kPosted, kPosted, PM_REMOVE)) << "a posted message was lost";
    ::DestroyWindow(window);
}

} // namespace

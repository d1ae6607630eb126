// JoinServingSentMessages: a thread that needs the waiting thread (it sends
// it a message) still ends, and what is posted to the waiting thread stays
// queued until the wait is over.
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

TEST(UiThreadWait, ServesSentMessagesAndLeavesPostedOnesQueued)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CorvaneWaitTest";
    ::RegisterClassW(&wc);
    HWND window = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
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

} // namespace

// The test host's message-box closer on real message boxes: boxes shown from
// a worker thread and owned by a main window, as the module's notices are,
// are recorded with what they show and closed with OK after the delay; the
// product's own dialogs are left alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/test_host.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A plain top-level window of the test's thread, standing in for the host's
// main window.
class MainWindow {
public:
    MainWindow()
    {
        static const ATOM cls = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"CorvaneTestMainWindow";
            return RegisterClassW(&wc);
        }();
        window_ = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(cls)), L"Test host",
                                  WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    }
    ~MainWindow()
    {
        if (window_)
            DestroyWindow(window_);
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

void pumpUntil(const std::atomic<bool>& done, Clock::time_point deadline)
{
    while (!done && Clock::now() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// The test's own way out when the closer fails: cancels every dialog of the
// process, so that a failing test ends instead of hanging.
BOOL CALLBACK cancelDialog(HWND window, LPARAM)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (process == GetCurrentProcessId() && std::wstring(cls) == L"#32770")
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// Runs work on a worker thread while this thread handles its messages (a box
// disables its owner with a message to the owner's thread, so the owner's
// thread must not just block). False when the worker is not done within the
// bound; its boxes are then cancelled so that it can be joined.
bool runOnWorker(const std::function<void()>& work, std::chrono::milliseconds bound)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    pumpUntil(done, Clock::now() + bound);
    const bool inTime = done;
    while (!done) {
        EnumWindows(cancelDialog, 0);
        pumpUntil(done, Clock::now() + 100ms);
    }
    worker.join();
    return inTime;
}

class MessageBoxCloser : public ::testing::Test {
protected:
    void SetUp() override { TestHost::clearMessageBoxes(); }
    void TearDown() override { TestHost::stopClosingMessageBoxes(); }

    MainWindow main_;
};

TEST_F(MessageBoxCloser, ClosesANoticeFromAWorkerWithOkAndRecordsIt)
{
    ASSERT_NE(nullptr, main_.get());
    TestHost::startClosingMessageBoxes(0ms);
    int answer = 0;
    DWORD worker = 0;
    ASSERT_TRUE(runOnWorker(
        [&] {
            worker = GetCurrentThreadId();
            answer = MessageBoxW(main_.get(), L"Error 402-36\nThe object is skipped.", L"Corvane Message",
                                 MB_OK | MB_ICONEXCLAMATION);
        },
        20s));

    EXPECT_EQ(IDOK, answer);
    const std::vector<TestHost::MessageBoxRecord> boxes = TestHost::messageBoxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(main_.get(), boxes[0].owner);
    EXPECT_EQ(L"Error 402-36\nThe object is skipped.", boxes[0].text);
    EXPECT_EQ(L"Corvane Message", boxes[0].caption);
    EXPECT_EQ(static_cast<unsigned>(MB_OK | MB_ICONEXCLAMATION), boxes[0].type);
    EXPECT_EQ(worker, boxes[0].windowsThreadId);
    EXPECT_NE(GetCurrentThreadId(), boxes[0].windowsThreadId);
}

TEST_F(MessageBoxCloser, TellsTheButtonsAndIconOfEachBox)
{
    // Every box is closed with OK; a box without an OK button still ends.
    const unsigned int types[] = {
        MB_OK,
        MB_OKCANCEL | MB_ICONQUESTION,
        MB_YESNO | MB_ICONHAND,
        MB_YESNOCANCEL | MB_ICONASTERISK,
        MB_RETRYCANCEL | MB_ICONEXCLAMATION,
    };
    TestHost::startClosingMessageBoxes(0ms);
    for (unsigned int type : types) {
        SCOPED_TRACE(type);
        TestHost::clearMessageBoxes();
        ASSERT_TRUE(runOnWorker([&] { MessageBoxW(main_.get(), L"Which kind?", L"Any caption", type); }, 20s));
        const std::vector<TestHost::MessageBoxRecord> boxes = TestHost::messageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(type, boxes[0].type);
        EXPECT_EQ(L"Which kind?", boxes[0].text);
        EXPECT_EQ(L"Any caption", boxes[0].caption);
    }
}

TEST_F(MessageBoxCloser, LeavesABoxOpenForTheDelay)
{
    const auto delay = 300ms;
    TestHost::startClosingMessageBoxes(delay);
    Clock::duration shown{};
    ASSERT_TRUE(runOnWorker(
        [&] {
            const Clock::time_point start = Clock::now();
            MessageBoxW(main_.get(), L"Wait", L"Corvane Message", MB_OK);
            shown = Clock::now() - start;
        },
        20s));
    EXPECT_GE(shown, delay);
    EXPECT_EQ(1u, TestHost::messageBoxes().size());
}

TEST_F(MessageBoxCloser, RecordsSuccessiveBoxesOnceEach)
{
    TestHost::startClosingMessageBoxes(0ms);
    ASSERT_TRUE(runOnWorker(
        [&] {
            MessageBoxW(main_.get(), L"first", L"Corvane Message", MB_OK);
            MessageBoxW(main_.get(), L"second", L"Corvane Message", MB_OK);
        },
        20s));
    EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), TestHost::messageBoxTexts());
}

// A dialog of the product's own: a text static like a box's, but a button no
// box has. The closer must neither record nor close it.
TEST_F(MessageBoxCloser, LeavesOtherDialogsAlone)
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HWND dialog = CreateWindowExW(0, L"#32770", L"Corvane", WS_POPUP | WS_CAPTION, 10, 10, 300, 200, main_.get(),
                                  nullptr, instance, nullptr);
    ASSERT_NE(nullptr, dialog);
    CreateWindowExW(0, L"Static", L"Ready to break...", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(0xFFFF)), instance, nullptr);
    CreateWindowExW(0, L"Button", L"SELECT", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 40, 80, 24, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(77)), instance, nullptr);
    CreateWindowExW(0, L"Button", L"CLOSE", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 40, 80, 24, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
    ShowWindow(dialog, SW_SHOWNOACTIVATE);

    // A real box shown after the dialog: once the closer has dealt with it,
    // it has looked at the dialog too.
    TestHost::startClosingMessageBoxes(0ms);
    ASSERT_TRUE(runOnWorker([&] { MessageBoxW(main_.get(), L"a real box", L"Corvane Message", MB_OK); }, 20s));

    EXPECT_EQ((std::vector<std::wstring>{L"a real box"}), TestHost::messageBoxTexts());
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowVisible(dialog));
    DestroyWindow(dialog);
}

} // namespace

// The host's main window, commands and the message pump (win_host.h).
#include "win_host.h"

#include <thread>

#include "host/test_host.h"

namespace WinHost {
namespace {

constexpr const wchar_t* kMainWindowClass = L"CorvaneTestHostMainWindow";

// The class is registered without a background brush, so this procedure paints the background
// itself. For WM_ERASEBKGND wParam carries the device context, and FillRect takes a system colour
// index plus one in place of a brush.
LRESULT CALLBACK MainWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_ERASEBKGND) {
        RECT rc{};
        ::GetClientRect(hWnd, &rc);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1));
        // A nonzero answer tells Windows that the background is already erased.
        return 1;
    }
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

} // namespace

HWND CreateMainWindow()
{
    HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = MainWindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kMainWindowClass;
    ::RegisterClassExW(&wc); // a second registration fails harmlessly
    HWND window = ::CreateWindowExW(0, kMainWindowClass, L"Corvane Test Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    800, 600, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return nullptr;
    ::UpdateWindow(window);
    // Registered only once the window exists, so a failed creation leaves the test host's settings
    // as they were.
    TestHost::setMainWindow(window);
    TestHost::setMainThread(std::this_thread::get_id());
    return window;
}

void DestroyMainWindow(HWND window)
{
    if (window == nullptr)
        return;
    // Unregistered before the window goes, so the test host does not keep the handle of a
    // destroyed window; the pump afterwards handles messages still queued for this thread.
    TestHost::setMainWindow(nullptr);
    ::DestroyWindow(window);
    PumpMessages();
}

bool RunCommand(const std::wstring& typedName)
{
    return TestHost::runCommand(typedName.c_str());
}

} // namespace WinHost

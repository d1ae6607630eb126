// What every control test needs: GDI+ running (as the module has it while
// its command can run) and a visible owner window for the test dialogs.
#include <gtest/gtest.h>

#include "controls_environment.h"
#include "win_host.h"

namespace {

constexpr const wchar_t* kOwnerClass = L"CorvaneControlTestOwner";

class ControlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        gdiplus_ = new WinHost::GdiplusSession();
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = kOwnerClass;
        ::RegisterClassExW(&wc);
        owner_ = ::CreateWindowExW(0, kOwnerClass, L"Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                   nullptr, nullptr, wc.hInstance, nullptr);
        ::UpdateWindow(owner_);
        OwnerWindow() = owner_;
    }
    void TearDown() override
    {
        ::DestroyWindow(owner_);
        OwnerWindow() = nullptr;
        delete gdiplus_;
    }

private:
    WinHost::GdiplusSession* gdiplus_ = nullptr;
    HWND owner_ = nullptr;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ControlsEnvironment);

} // namespace

HWND& OwnerWindow()
{
    static HWND owner = nullptr;
    return owner;
}

// Playing the user on the Corvane dialog (ui_driver.h).
#include "ui_driver.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "platform/win/gdi_scoped.h"
#include "platform/win/gdiplus_include.h"

namespace dlgtest {

namespace {

// Serves what is waiting in this thread's queue (the main thread between
// command runs: the host's own message loop).
void PumpBriefly()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

} // namespace

bool PollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (cond())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(5ms);
    }
}

std::wstring TextOf(HWND window)
{
    wchar_t buffer[600] = {};
    ::InternalGetWindowText(window, buffer, 600);
    return buffer;
}

std::wstring ItemText(HWND dialog, int id) { return TextOf(::GetDlgItem(dialog, id)); }
bool ItemEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

HWND FindDialog(HWND notThis, const wchar_t* title)
{
    HWND found = nullptr;
    HWND w = nullptr;
    while ((w = ::FindWindowExW(nullptr, w, L"#32770", title)) != nullptr) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId() && w != notThis && ::IsWindowVisible(w)) {
            found = w;
            break;
        }
    }
    return found;
}

void Click(HWND dialog, int id) { ::PostMessageW(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

BITMAPINFO TopDownDib(int w, int h)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

Capture CaptureClient(HWND dialog)
{
    Capture cap;
    RECT rc{};
    ::GetClientRect(dialog, &rc);
    POINT origin{0, 0};
    ::ClientToScreen(dialog, &origin);
    cap.width = rc.right;
    cap.height = rc.bottom;
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    BITMAPINFO info = TopDownDib(cap.width, cap.height);
    void* bits = nullptr;
    win::ScopedBitmap dib(::CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        win::ScopedSelect select(mem.get(), dib.get());
        ::BitBlt(mem.get(), 0, 0, cap.width, cap.height, screen.get(), origin.x, origin.y, SRCCOPY);
    }
    ::GdiFlush();
    const auto* p = static_cast<const unsigned char*>(bits);
    cap.pixels.resize(static_cast<size_t>(cap.width) * cap.height);
    for (size_t i = 0; i < cap.pixels.size(); ++i)
        cap.pixels[i] = RGB(p[4 * i + 2], p[4 * i + 1], p[4 * i + 0]);
    return cap;
}

bool SaveWindowPng(HWND dialog, const std::wstring& path)
{
    RECT rc{};
    ::GetWindowRect(dialog, &rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    win::ScopedBitmap bitmap(::CreateCompatibleBitmap(screen.get(), w, h));
    {
        win::ScopedSelect select(mem.get(), bitmap.get());
        ::BitBlt(mem.get(), 0, 0, w, h, screen.get(), rc.left, rc.top, SRCCOPY);
    }
    Gdiplus::Bitmap image(bitmap.get(), nullptr);
    // The PNG encoder's class id.
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

std::string Hex(COLORREF c)
{
    std::ostringstream out;
    out << "RGB(" << int(GetRValue(c)) << ", " << int(GetGValue(c)) << ", " << int(GetBValue(c)) << ")";
    return out.str();
}

struct Watchdog::State {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

Watchdog::Watchdog(std::chrono::seconds limit, std::string what) : state_(std::make_unique<State>())
{
    thread_ = std::thread([state = state_.get(), limit, what] {
        std::unique_lock<std::mutex> lock(state->mutex);
        if (!state->done.wait_for(lock, limit, [&] { return state->finished; })) {
            std::fprintf(stderr, "%s did not end within %lld s: hung.\n", what.c_str(),
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            ::ExitProcess(3);
        }
    });
}

Watchdog::~Watchdog()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->finished = true;
    }
    state_->done.notify_all();
    thread_.join();
}

bool RunWithDriver(const std::function<bool()>& run, const std::function<void()>& driver,
                   std::chrono::seconds limit, const wchar_t* title)
{
    const Watchdog bound(limit, "The command");
    std::thread user([&] {
        driver();
        // A driver that stopped early (a failed assertion) leaves the dialog
        // open: close it, so that the command ends and the next test runs.
        for (HWND d; (d = FindDialog(nullptr, title)) != nullptr;) {
            Click(d, kClose);
            PollUntil([&] { return !::IsWindow(d); }, 30s);
        }
    });
    const bool ran = run();
    user.join();
    PumpBriefly();
    return ran;
}


} // namespace dlgtest

// Window pixels, PNG files, the message pump and the program folder
// (win_host.h): the parts of the stand-in host that need no host library.
//
// Pixels are read from the screen, not asked of the window (WM_PRINT): what
// is checked is what the user would see, custom-drawn controls included.
#include "win_host.h"

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

namespace WinHost {

Pixels CaptureDC(HDC dc, int x, int y, int width, int height)
{
    Pixels out;
    // Empty pixels stand for failure here and below when the bitmap or the memory context cannot
    // be made.
    if (dc == nullptr || width <= 0 || height <= 0)
        return out;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height; // top-down rows
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so the bitmap is one unbroken run of width * height
    // values and can be copied in one go.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = ::CreateCompatibleDC(dc);
    if (dib != nullptr && mem != nullptr) {
        // GDI may batch the copy, so it is flushed before the bits are read directly. The old
        // bitmap is selected back afterwards, because a bitmap still selected into a context
        // cannot be deleted.
        HGDIOBJ old = ::SelectObject(mem, dib);
        ::BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
        ::GdiFlush();
        out.width = width;
        out.height = height;
        const auto* p = static_cast<const std::uint32_t*>(bits);
        out.argb.assign(p, p + static_cast<std::size_t>(width) * height);
        ::SelectObject(mem, old);
    }
    if (mem != nullptr)
        ::DeleteDC(mem);
    if (dib != nullptr)
        ::DeleteObject(dib);
    return out;
}

namespace {

Pixels CaptureScreenRect(const RECT& r)
{
    // The context of the whole screen, so the rectangle must be in screen coordinates.
    HDC screen = ::GetDC(nullptr);
    Pixels out = CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(nullptr, screen);
    // The screen has no alpha: every pixel is opaque.
    for (auto& p : out.argb)
        p |= 0xFF000000u;
    return out;
}

// Paints what is already marked invalid, child windows included, then handles waiting messages and
// flushes GDI, so that the screen is up to date before it is read.
void Settle(HWND window)
{
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    ::GdiFlush();
}

} // namespace

Pixels CaptureWindow(HWND window)
{
    Settle(window);
    RECT r{};
    ::GetWindowRect(window, &r);
    return CaptureScreenRect(r);
}

Pixels CaptureClient(HWND window)
{
    Settle(window);
    // The client rectangle starts at (0, 0); mapping its two corners moves it to its place on the
    // screen, as CaptureScreenRect needs.
    RECT r{};
    ::GetClientRect(window, &r);
    ::MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<LPPOINT>(&r), 2);
    return CaptureScreenRect(r);
}

bool SavePng(const Pixels& pixels, const std::wstring& path)
{
    if (pixels.Empty())
        return false;
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    // The size is in bytes and covers the strings the entries point to, so it exceeds count
    // entries. The chosen Clsid also points in here, so the buffer must live until Save returns.
    std::vector<unsigned char> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    const CLSID* png = nullptr;
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(codecs[i].MimeType) == L"image/png")
            png = &codecs[i].Clsid;
    if (png == nullptr)
        return false;
    // The bitmap uses this memory without copying it and wants it writable; declared first, the
    // copy outlives the bitmap.
    std::vector<std::uint32_t> copy = pixels.argb;
    Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(copy.data()));
    return bitmap.Save(path.c_str(), png, nullptr) == Gdiplus::Ok;
}

void PumpMessages()
{
    MSG msg;
    // Returns as soon as the queue is empty instead of waiting for the next message.
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

std::wstring ProgramDirectory()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    const auto slash = dir.find_last_of(L"\\/");
    // Keeps the separator: "C:\tools\host.exe" has its last one at index 8, so the first 9
    // characters, "C:\tools\", are returned.
    return slash == std::wstring::npos ? std::wstring() : dir.substr(0, slash + 1);
}

GdiplusSession::GdiplusSession()
{
    Gdiplus::GdiplusStartupInput input;
    // A zero token marks a failed start, which Running reports and for which the destructor skips
    // the shutdown.
    if (Gdiplus::GdiplusStartup(&token_, &input, nullptr) != Gdiplus::Ok)
        token_ = 0;
}

GdiplusSession::~GdiplusSession()
{
    if (token_ != 0)
        Gdiplus::GdiplusShutdown(token_);
}

} // namespace WinHost

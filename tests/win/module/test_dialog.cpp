// The control tests' dialog and pixel surface (test_dialog.h).
#include "test_dialog.h"

#include <chrono>
#include <thread>

CTestDlg::~CTestDlg()
{
    // Stays null when the dialog never got as far as WM_INITDIALOG.
    if (background_ != nullptr)
        ::DeleteObject(background_);
}

POINT CTestDlg::ChildOrigin(HWND child) const
{
    POINT p{0, 0};
    ::MapWindowPoints(child, m_hWnd, &p, 1);
    return p;
}

LRESULT CTestDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    ++initCount;
    // Rerun shows the same object again, so a bitmap from the earlier run may still be here.
    if (background_ != nullptr) {
        ::DeleteObject(background_);
        background_ = nullptr;
    }
    RECT rc{};
    GetClientRect(&rc);
    backgroundW_ = rc.right;
    backgroundH_ = rc.bottom;
    PixelSurface pattern(backgroundW_, backgroundH_);
    for (int y = 0; y < backgroundH_; ++y)
        for (int x = 0; x < backgroundW_; ++x)
            pattern.Bits()[y * backgroundW_ + x] = ArgbOf(BackgroundAt(x, y));
    HDC screen = ::GetDC(nullptr);
    // Made for the screen DC: a bitmap compatible with a fresh memory DC would be monochrome and
    // lose the position colours.
    background_ = ::CreateCompatibleBitmap(screen, backgroundW_, backgroundH_);
    HDC mem = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(mem, background_);
    ::BitBlt(mem, 0, 0, backgroundW_, backgroundH_, pattern.dc(), 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    // Runs after the background exists, so that the hook can already make the dialog erase itself.
    if (onInit)
        onInit(*this);
    // Posted, not sent, so that the body starts from the modal loop after WM_INITDIALOG has
    // returned.
    PostMessage(WM_APP);
    return TRUE;
}

LRESULT CTestDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    ++erases;
    HDC hdc = reinterpret_cast<HDC>(wParam);
    HDC mem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(mem, background_);
    ::BitBlt(hdc, 0, 0, backgroundW_, backgroundH_, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    // Nonzero tells the system that the background is done, so no class brush is painted over it.
    return 1;
}

LRESULT CTestDlg::OnRunBody(UINT, WPARAM, LPARAM, BOOL&)
{
    // The dialog manager shows a template without WS_VISIBLE only when its
    // queue is idle, which it never is while the body runs: show it here.
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    WinHost::PumpMessages();
    if (body_)
        body_(*this);
    // Reached also when a failed ASSERT leaves the body early, since that returns only from the
    // body; the dialog still closes.
    EndDialog(static_cast<int>(endCode));
    return 0;
}

LRESULT CTestDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    EndDialog(IDCANCEL);
    return 0;
}

INT_PTR RunDialog(HWND owner, std::function<void(CTestDlg&)> body, std::function<void(CTestDlg&)> onInit)
{
    CTestDlg dlg(std::move(body));
    dlg.onInit = std::move(onInit);
    return dlg.DoModal(owner);
}

PixelSurface::PixelSurface(int width, int height) : w_(width), h_(height)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the rows run top-down, so pixel (x, y) is at index y * width + x.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bits_ = static_cast<std::uint32_t*>(bits);
    dc_ = ::CreateCompatibleDC(nullptr);
    // The DC's first bitmap is kept to be selected back, because a bitmap cannot be deleted while
    // a DC holds it.
    old_ = ::SelectObject(dc_, bitmap_);
}

PixelSurface::~PixelSurface()
{
    ::SelectObject(dc_, old_);
    ::DeleteDC(dc_);
    ::DeleteObject(bitmap_);
}

std::uint32_t PixelSurface::At(int x, int y) const
{
    ::GdiFlush();
    // GDI batches its drawing; the flush before this direct read makes sure that it has reached
    // the memory.
    return bits_[y * w_ + x];
}

void PixelSurface::Fill(std::uint32_t argb)
{
    ::GdiFlush();
    for (int i = 0; i < w_ * h_; ++i)
        bits_[i] = argb;
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        WinHost::PumpMessages();
        // Tested before the deadline, so even a timeout of 0 pumps and checks once. The wait below
        // ends after 10 ms at the latest, which lets conditions that no message announces be seen
        // too.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// A small dialog for the control tests: template 500 of the test program
// (a push button 1001 and a static 1002), owned by a visible window, with a
// background whose every pixel tells where it is, so that a control that
// shows the background under it can be checked pixel by pixel.
//
// RunDialog shows the dialog modally and runs the test body inside its modal
// loop, on the dialog's thread; the dialog closes when the body returns.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/atl_window.h"
#include "win_host.h"

// The background colour at client point (x, y): red = x, green = y (both
// modulo 256), blue 0x40.
inline COLORREF BackgroundAt(int x, int y)
{
    return RGB(x & 0xFF, y & 0xFF, 0x40);
}
inline std::uint32_t ArgbOf(COLORREF c)
{
    return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

class CTestDlg : public ATL::CDialogImpl<CTestDlg> {
public:
    enum { IDD = 500 };
    static constexpr int kButtonId = 1001;
    static constexpr int kLabelId = 1002;

    explicit CTestDlg(std::function<void(CTestDlg&)> body) : body_(std::move(body)) {}
    ~CTestDlg() override;

    BEGIN_MSG_MAP(CTestDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_APP, OnRunBody)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    HWND Item(int id) const { return GetDlgItem(id); }
    // Point (x, y) of a child's client area in the dialog's client coordinates.
    POINT ChildOrigin(HWND child) const;
    // Counts WM_ERASEBKGND received (each background capture sends one).
    int erases = 0;
    std::function<void(CTestDlg&)> onInit; // runs in WM_INITDIALOG
    int initCount = 0;                      // WM_INITDIALOG seen by this object
    INT_PTR endCode = IDOK;                 // what the dialog ends with after the body
    // Runs the dialog again with a new body (the same object).
    INT_PTR Rerun(HWND owner, std::function<void(CTestDlg&)> body)
    {
        body_ = std::move(body);
        return DoModal(owner);
    }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnRunBody(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);

    std::function<void(CTestDlg&)> body_;
    HBITMAP background_ = nullptr;
    int backgroundW_ = 0, backgroundH_ = 0;
};

// Shows the dialog over owner and runs body in it; returns DoModal's result.
INT_PTR RunDialog(HWND owner, std::function<void(CTestDlg&)> body, std::function<void(CTestDlg&)> onInit = {});

// Pixels of a device context's 32-bit surface: a top-down DIB section that
// tests paint into and read back.
class PixelSurface {
public:
    PixelSurface(int width, int height);
    ~PixelSurface();
    PixelSurface(const PixelSurface&) = delete;
    PixelSurface& operator=(const PixelSurface&) = delete;
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return w_; }
    int height() const { return h_; }
    // 0xAARRGGBB as the DIB holds it (alpha as painted, often 0 for GDI).
    std::uint32_t At(int x, int y) const;
    std::uint32_t RgbAt(int x, int y) const { return At(x, y) | 0xFF000000u; }
    void Fill(std::uint32_t argb);
    std::uint32_t* Bits() const { return bits_; }

private:
    int w_, h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// Waits (pumping this thread's messages) until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

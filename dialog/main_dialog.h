// CMainDlg: the command's modal dialog ("SELECT", "BREAK IT ALL", "CLOSE",
// the selection count, the status line and the painted band with the
// animated logo that opens the product web page).
//
// The class is split over four files by purpose:
//   main_dialog.cpp          construction, destruction, message map handlers
//                            (commands, mouse, close, destroy);
//   main_dialog_paint.cpp    OnInitDialog (layout), OnEraseBkgnd, DrawBevel,
//                            DrawLogo and the band;
//   main_dialog_threads.cpp  the hover poll, the break worker, the logo
//                            animation and RedrawLogo;
//   ui_thread_wait.h/.cpp    how the host's main thread waits for those
//                            threads without blocking against them.
//
// Threads: the handlers run on the thread that runs the modal dialog (the
// host's main thread). DrawLogo and RedrawLogo run only on the hover poll and
// the animation, one drawing at a time (LogoLock). The flags below are single
// atomic bytes shared without locks; the comment of each says who writes it.
//
// Ownership: the dialog owns its images, brush, fonts and bitmaps; the band,
// the logo background and the button font live from WM_INITDIALOG to
// WM_DESTROY of each opening, the rest for the object's life. Thread objects
// are freed by whoever waits for them; the destructor stops, joins and frees
// any that is left (a command that ends without the cancel path).
//
// One object may be opened (DoModal) again after it has ended; its frame
// position, hover state and logo press carry over.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include <boost/thread/thread.hpp>

#include "dialog/gdiplus_bitmap.h"
#include "dialog/themed_button.h"
#include "dialog/themed_label.h"
#include "platform/win/atl_window.h"
#include "platform/win/gdi_scoped.h"
#include "platform/win/gdiplus_include.h"

// Control ids of dialog template 129.
constexpr int IDC_SELECT = 1000;
constexpr int IDC_BREAK_IT_ALL = 1002;
constexpr int IDC_COUNT = 1003;
constexpr int IDC_CLOSE = 1005;
constexpr int IDC_STATUS = 1006;
constexpr int IDC_STATUS_CAPTION = 1007;

// Image ids of the logo frames (first..last) and the button skin strip.
constexpr UINT FirstLogoFrameId = 130;
constexpr UINT LastLogoFrameId = 139;
constexpr UINT SkinImageId = 140;

// Height of the painted band along the bottom of the client area, pixels.
constexpr int BandHeight = 75;

class CMainDlg;

// Thread bodies (main_dialog_threads.cpp). Each catches everything: no
// exception leaves a thread.
void HoverThreadProc(CMainDlg* dialog);
void BreakWorkerProc(CMainDlg* dialog);
void AnimationThreadProc(CMainDlg* dialog);

// Draws a one-pixel bevel frame: a black outline, the highlight along the
// left and top inside it, the shadow along the right and bottom inside it.
void DrawBevel(Gdiplus::Graphics& graphics, int x, int y, int w, int h, Gdiplus::ARGB highlight,
               Gdiplus::ARGB shadow);

class CMainDlg : public ATL::CDialogImpl<CMainDlg, ATL::CWindow> {
public:
    enum { IDD = 129 };

    // Loads the images from ModuleInstance and makes the brush and the fonts;
    // GDI+ must be running. No window exists yet.
    CMainDlg();
    ~CMainDlg() override;

    BEGIN_MSG_MAP(CMainDlg)
        MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
        MESSAGE_HANDLER(WM_CLOSE, OnClose)
        MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
        MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
        MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
        MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnMouseButton)
        MESSAGE_HANDLER(WM_RBUTTONDOWN, OnMouseButton)
        MESSAGE_HANDLER(WM_RBUTTONUP, OnMouseButton)
        MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnMouseButton)
        MESSAGE_HANDLER(WM_MOUSEACTIVATE, OnMouseActivate)
        COMMAND_ID_HANDLER(IDC_CLOSE, OnCloseButton)
        COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
        COMMAND_ID_HANDLER(IDC_SELECT, OnSelect)
        COMMAND_ID_HANDLER(IDC_BREAK_IT_ALL, OnBreakItAll)
        REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // --- Layout and painting (main_dialog_paint.cpp) ---------------------------
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    // Paints the light area and the band into the caller's hdc (wParam),
    // which stays the caller's. Returns 1.
    LRESULT OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&);
    // Composes the current frame over LogoBackground (brightened while Hover)
    // and copies it into the window at (band.right - W - band.left - 10,
    // band.top + 10). Nothing without a frame bitmap or a logo background.
    // Hover poll and animation threads only.
    void DrawLogo(const RECT& band);

    // --- Threads (main_dialog_threads.cpp) ---------------------------------------
    // DrawLogo with the band of the current client rectangle.
    void RedrawLogo();
    // The band rectangle (0, B - 75, R, B) of the current client rectangle.
    RECT BandRect() const;

    // --- Commands and mouse (main_dialog.cpp) ------------------------------------
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseButton(UINT, WPARAM, LPARAM, BOOL&);
    // While a handler waits for a thread: a click neither activates the
    // dialog nor reaches it (MA_NOACTIVATEANDEAT), so a notice box that the
    // engine shows keeps the keyboard. Otherwise the default processing.
    LRESULT OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnCloseButton(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
    LRESULT OnSelect(WORD, WORD, HWND, BOOL&);
    LRESULT OnBreakItAll(WORD, WORD, HWND, BOOL&);

    // --- Fields ---------------------------------------------------------------------
    CThemedButtonCtrl BreakButton;
    CThemedButtonCtrl SelectButton;
    CThemedButtonCtrl CloseButton;
    // Set by OnEraseBkgnd (the logo was painted over); cleared by
    // OnInitDialog and by the hover poll when it redraws.
    std::atomic<bool> LogoDirty{false};
    CThemedLabelCtrl CountLabel;
    CThemedLabelCtrl StatusCaptionLabel;
    CThemedLabelCtrl StatusLabel;
    // The skin strip as a GDI bitmap, lent to the three buttons.
    win::ScopedBitmap SkinBitmap;
    std::unique_ptr<GResource> SkinImage;
    // RGB(220, 231, 231): the light area above the band.
    win::ScopedBrush FillBrush;
    boost::thread* HoverThread = nullptr;
    boost::thread* AnimationThread = nullptr;
    boost::thread* BreakWorker = nullptr;
    // Set by OnSelect and OnCancel, cleared by OnInitDialog: ends the hover poll.
    std::atomic<bool> Closing{false};
    // The cursor is over the logo; written only by the hover poll.
    std::atomic<bool> Hover{false};
    // The left button went down over the logo; cleared when the page opens.
    bool LogoPressed = false;
    // The logo's place in client coordinates, set by OnInitDialog.
    RECT LogoRect{0, 0, 0, 0};
    // The ten logo frames, images 130..139 in id order.
    std::vector<std::unique_ptr<GResource>> Frames;
    // The frame that the animation draws next (may equal Frames.size(): past
    // the last, wrapped at the next frame). Kept across breaks and openings.
    std::atomic<std::size_t> CurrentFrame{0};
    // The bitmap of the frame last picked (not owned); null when no frame has
    // a bitmap.
    std::atomic<Gdiplus::Bitmap*> CurrentFrameBitmap{nullptr};
    // The band's pixels under the logo, and the band itself (one opening).
    std::unique_ptr<Gdiplus::Bitmap> LogoBackground;
    std::unique_ptr<Gdiplus::Bitmap> BandBitmap;
    win::ScopedFont ButtonFont;
    win::ScopedFont CaptionFont;
    win::ScopedFont StatusFont;
    win::ScopedFont CountFont;

    // One drawing of the logo at a time: the hover poll and the animation
    // may both draw around the end of a break.
    std::mutex LogoLock;
    // True while a handler waits for one of the dialog's threads (host main
    // thread only); commands that reach the dialog then are ignored.
    std::atomic<bool> WaitingForThread{false};

private:
    // Waits for *thread (serving messages sent to this thread meanwhile),
    // then deletes it and sets it to null. Nothing when it is null.
    void JoinAndFree(boost::thread*& thread);
};

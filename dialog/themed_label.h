// CThemedLabelCtrl: a static control (an existing dialog item) that shows
// the root window's painted background behind its text. It paints its whole
// client area itself, off-screen: the background under it, then its window
// text with GDI+ (anti-aliased, one colour, aligned left, centred or right,
// starting at the top, wrapped at word boundaries), copied to the screen in
// one step.
//
// Setting the text (WM_SETTEXT, also from another thread) repaints the label
// before the setter's call returns. All painting runs on the thread that owns
// the label.
//
// Not here: the background capture (CreateParentBackgroundBrush,
// themed_button.h).
#pragma once

#include "platform/win/wtl_controls.h"

class CThemedLabelCtrl
    : public ATL::CWindowImpl<CThemedLabelCtrl, WTL::CStaticT<ATL::CWindow>, ATL::CWinTraits<0x56000000, 0>> {
public:
    // GDI+ string alignments.
    enum : UINT { AlignNear = 0, AlignCenter = 1, AlignFar = 2 };
    // Longest text drawn, with its terminating null.
    static constexpr int kTextLimit = 599;

    CThemedLabelCtrl() = default;
    // Deletes BackgroundBrush; the font is lent, not owned.
    ~CThemedLabelCtrl() override;

    BEGIN_MSG_MAP(CThemedLabelCtrl)
        MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
        MESSAGE_HANDLER(WM_MOVE, OnMove)
        MESSAGE_HANDLER(WM_SIZE, OnSizeMessage)
        MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
        MESSAGE_HANDLER(WM_SETTEXT, OnSetText)
        MESSAGE_HANDLER(WM_PAINT, OnPaintMessage)
        MESSAGE_HANDLER(WM_PRINTCLIENT, OnPaintMessage)
    END_MSG_MAP()

    // Attaches the object to an existing static control and gives the
    // defaults (Init). FALSE, with nothing attached and no defaults, when the
    // window cannot be subclassed.
    BOOL SubclassWindow(HWND hWnd);
    // Defaults: root window = top of the parent chain, centred, the parent's
    // font, black text.
    void Init();
    // Store the value and repaint.
    void SetTextColor(COLORREF colour);
    void SetAlignment(UINT alignment);

    // Drops the cached background; returns 1.
    LRESULT OnSize();
    // Paints into hdc, or through BeginPaint/EndPaint when hdc is null.
    LRESULT OnPaint(HDC hdc);
    // Composes the label off-screen and copies it to target at (0, 0).
    void DoPaint(HDC target);

    HWND RootWindow = nullptr;
    HBRUSH BackgroundBrush = nullptr; // owned
    HFONT FontHandle = nullptr;       // not owned
    COLORREF TextColor = 0;
    UINT Alignment = AlignCenter;

private:
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSizeMessage(UINT, WPARAM, LPARAM, BOOL&) { return OnSize(); }
    LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    LRESULT OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&);
    LRESULT OnPaintMessage(UINT, WPARAM wParam, LPARAM, BOOL&) { return OnPaint(reinterpret_cast<HDC>(wParam)); }
    void DropBackground();
};

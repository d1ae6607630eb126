// CThemedButtonCtrl: a push button (an existing dialog item) that paints
// itself from a skin strip: the root window's background under the button,
// then the strip's frame for the button's state stretched in nine parts and
// blended by its per-pixel alpha, then the caption centred on one line.
//
// Also here, shared with the themed label: AlphaBlendNineGrid (the nine-part
// stretch) and CreateParentBackgroundBrush (the root's painted background
// under a child window, as a pattern brush).
//
// The button paints at the pre-erase stage of the custom-draw notification
// that the parent reflects back to it (OCM_NOTIFY; the parent's message map
// must end with REFLECT_NOTIFICATIONS()). Push buttons send custom draw only
// with version 6 of the common controls. All of it runs on the thread that
// owns the button.
//
// Not here: the skin bitmap (its owner lends it), the dialog's layout.
#pragma once

#include "platform/win/wtl_controls.h"

// Nine AlphaBlend calls from src to dst: corners one to one, edges stretched
// along their length, centre both ways; the border widths m (left, top,
// right, bottom) are the same in source and destination. The source must
// hold premultiplied alpha. A part whose width or height comes out zero or
// negative draws nothing; the other parts are drawn all the same.
void AlphaBlendNineGrid(HDC dst, const RECT& d, HDC src, const RECT& s, const RECT& m);

// The root window's background under child: the root paints itself
// (WM_ERASEBKGND, then WM_PRINTCLIENT) into an off-screen copy, and the part
// under the child's window rectangle becomes a pattern brush, whose pixel
// (0, 0) is the root's pixel under the child's top left corner. The caller
// owns the brush (DeleteObject). Null when it cannot be made.
HBRUSH CreateParentBackgroundBrush(HWND child, HWND root);

class CThemedButtonCtrl
    : public ATL::CWindowImpl<CThemedButtonCtrl, WTL::CButtonT<ATL::CWindow>, ATL::CWinTraits<0x56000000, 0>>,
      public WTL::CCustomDraw<CThemedButtonCtrl> {
public:
    // Frames of the skin strip (five of equal width, side by side).
    enum SkinFrame : UINT { FrameNormal = 0, FrameHot = 1, FrameUnused = 2, FrameDisabled = 3, FramePressed = 4 };
    static constexpr UINT kSkinFrameCount = 5;
    // Longest caption drawn, with its terminating null.
    static constexpr int kCaptionLimit = 199;

    CThemedButtonCtrl() = default;
    // Deletes BackgroundBrush; the skin and the font are lent, not owned.
    ~CThemedButtonCtrl() override;

    BEGIN_MSG_MAP(CThemedButtonCtrl)
        MESSAGE_HANDLER(WM_MOVE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_SIZE, OnMoveOrSize)
        MESSAGE_HANDLER(WM_SETFONT, OnSetFont)
        CHAIN_MSG_MAP_ALT(WTL::CCustomDraw<CThemedButtonCtrl>, 1)
    END_MSG_MAP()

    // Attaches the object to an existing push button and gives the defaults
    // (Init). FALSE, with nothing attached and no defaults, when the window
    // cannot be subclassed.
    BOOL SubclassWindow(HWND hWnd);
    // Defaults: root window from the button's parent/owner chain, frame 0,
    // white caption, light blue when hot or pressed, grey when disabled,
    // margins (8, 8, 8, 8).
    void Init();
    // A new root drops the cached background.
    void SetRootWindow(HWND root);
    // Lends the skin strip and sets the border widths; repaints.
    void SetSkin(HBITMAP skin, const RECT& margins);

    // Custom-draw stages: the button draws everything before the erase.
    DWORD OnPrePaint(int idCtrl, LPNMCUSTOMDRAW cd);
    DWORD OnPreErase(int idCtrl, LPNMCUSTOMDRAW cd);

    // The skin frame for a state: disabled before pressed before hot before
    // FrameIndex.
    UINT FrameForState(UINT itemState) const;
    COLORREF TextColorForState(UINT itemState) const;

    HWND RootWindow = nullptr;
    HBRUSH BackgroundBrush = nullptr; // owned
    HFONT FontHandle = nullptr;       // not owned
    HBITMAP SkinBitmap = nullptr;     // not owned
    RECT SkinMargins{0, 0, 0, 0};
    UINT FrameIndex = 0;
    COLORREF TextColor = 0;
    COLORREF PressedTextColor = 0;
    COLORREF HotTextColor = 0;
    COLORREF DisabledTextColor = 0;

private:
    LRESULT OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    void DropBackground();
};

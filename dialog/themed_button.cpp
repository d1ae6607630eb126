// The skinned push button and the two drawing helpers it shares with the
// themed label (themed_button.h).
#include "dialog/themed_button.h"

#include "platform/win/gdi_scoped.h"
#include "platform/win/win_check.h"

namespace {

constexpr BLENDFUNCTION kPerPixelAlpha{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

void BlendPart(HDC dst, int dx, int dy, int dw, int dh, HDC src, int sx, int sy, int sw, int sh)
{
    // AlphaBlend refuses (and draws nothing for) a part of zero or negative
    // size; the other parts still draw, which is what a button narrower than
    // its borders needs.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    ::AlphaBlend(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, kPerPixelAlpha);
}

} // namespace

void AlphaBlendNineGrid(HDC dst, const RECT& d, HDC src, const RECT& s, const RECT& m)
{
    const int dcw = d.right - m.right - d.left - m.left; // middle column, destination
    const int dch = d.bottom - m.bottom - d.top - m.top; // middle row, destination
    const int scw = s.right - m.right - s.left - m.left;
    const int sch = s.bottom - m.bottom - s.top - m.top;
    const int dmx = d.left + m.left, dmy = d.top + m.top;
    const int smx = s.left + m.left, smy = s.top + m.top;
    const int drx = d.right - m.right, dby = d.bottom - m.bottom;
    const int srx = s.right - m.right, sby = s.bottom - m.bottom;

    BlendPart(dst, d.left, d.top, m.left, m.top, src, s.left, s.top, m.left, m.top); // top left
    BlendPart(dst, dmx, d.top, dcw, m.top, src, smx, s.top, scw, m.top);             // top
    BlendPart(dst, drx, d.top, m.right, m.top, src, srx, s.top, m.right, m.top);     // top right
    BlendPart(dst, d.left, dmy, m.left, dch, src, s.left, smy, m.left, sch);         // left
    BlendPart(dst, dmx, dmy, dcw, dch, src, smx, smy, scw, sch);                     // centre
    BlendPart(dst, drx, dmy, m.right, dch, src, srx, smy, m.right, sch);             // right
    BlendPart(dst, d.left, dby, m.left, m.bottom, src, s.left, sby, m.left, m.bottom); // bottom left
    BlendPart(dst, dmx, dby, dcw, m.bottom, src, smx, sby, scw, m.bottom);             // bottom
    BlendPart(dst, drx, dby, m.right, m.bottom, src, srx, sby, m.right, m.bottom);     // bottom right
}

HBRUSH CreateParentBackgroundBrush(HWND child, HWND root)
{
    RECT rootRect{}, childRect{};
    if (!::GetWindowRect(root, &rootRect) || !::GetWindowRect(child, &childRect))
        return nullptr;
    const int rootW = rootRect.right - rootRect.left, rootH = rootRect.bottom - rootRect.top;
    const int childW = childRect.right - childRect.left, childH = childRect.bottom - childRect.top;
    if (rootW <= 0 || rootH <= 0 || childW <= 0 || childH <= 0)
        return nullptr;

    win::ScopedWindowDC rootDC(root);
    if (!WIN_CHECK(rootDC))
        return nullptr;
    win::ScopedMemoryDC rootMem(rootDC.get());
    win::ScopedBitmap rootBitmap(::CreateCompatibleBitmap(rootDC.get(), rootW, rootH));
    if (!WIN_CHECK(rootMem) || !WIN_CHECK(rootBitmap))
        return nullptr;
    win::ScopedSelect selectRoot(rootMem.get(), rootBitmap.get());

    // The root paints in its client coordinates, its client origin at (0, 0).
    ::SendMessageW(root, WM_ERASEBKGND, reinterpret_cast<WPARAM>(rootMem.get()), 0);
    ::SendMessageW(root, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(rootMem.get()),
                   PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);

    win::ScopedMemoryDC childMem(nullptr);
    win::ScopedBitmap childBitmap(::CreateCompatibleBitmap(rootMem.get(), childW, childH));
    if (!WIN_CHECK(childMem) || !WIN_CHECK(childBitmap))
        return nullptr;
    {
        win::ScopedSelect selectChild(childMem.get(), childBitmap.get());
        POINT corner[2] = {{childRect.left, childRect.top}, {childRect.right, childRect.bottom}};
        ::MapWindowPoints(HWND_DESKTOP, root, corner, 2);
        ::BitBlt(childMem.get(), 0, 0, childW, childH, rootMem.get(), corner[0].x, corner[0].y, SRCCOPY);
    }
    // The brush keeps its own copy of the pattern; the bitmap goes with its
    // owner below, after it has been deselected.
    HBRUSH brush = ::CreatePatternBrush(childBitmap.get());
    WIN_CHECK(brush);
    return brush;
}

CThemedButtonCtrl::~CThemedButtonCtrl()
{
    DropBackground();
}

BOOL CThemedButtonCtrl::SubclassWindow(HWND hWnd)
{
    if (!CWindowImpl::SubclassWindow(hWnd))
        return FALSE;
    Init();
    return TRUE;
}

void CThemedButtonCtrl::Init()
{
    // The top of the parent chain for children, continued through owners for
    // top-level windows: for a dialog item, the dialog's owner chain.
    HWND top = m_hWnd;
    for (;;) {
        const LONG_PTR style = ::GetWindowLongPtrW(top, GWL_STYLE);
        HWND next = (style & WS_CHILD) ? ::GetParent(top) : ::GetWindow(top, GW_OWNER);
        if (next == nullptr)
            break;
        top = next;
    }
    RootWindow = top;
    FrameIndex = FrameNormal;
    TextColor = RGB(255, 255, 255);
    PressedTextColor = RGB(148, 215, 255);
    HotTextColor = RGB(148, 215, 255);
    DisabledTextColor = RGB(100, 100, 100);
    SkinMargins = RECT{8, 8, 8, 8};
}

void CThemedButtonCtrl::SetRootWindow(HWND root)
{
    RootWindow = root;
    DropBackground();
}

void CThemedButtonCtrl::SetSkin(HBITMAP skin, const RECT& margins)
{
    SkinBitmap = skin;
    SkinMargins = margins;
    if (::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

UINT CThemedButtonCtrl::FrameForState(UINT itemState) const
{
    UINT frame = FrameIndex;
    if (itemState & CDIS_HOT)
        frame = FrameHot;
    if (itemState & CDIS_SELECTED)
        frame = FramePressed;
    if (itemState & CDIS_DISABLED)
        frame = FrameDisabled;
    return frame;
}

COLORREF CThemedButtonCtrl::TextColorForState(UINT itemState) const
{
    if (itemState & CDIS_DISABLED)
        return DisabledTextColor;
    if (itemState & CDIS_SELECTED)
        return PressedTextColor;
    if (itemState & CDIS_HOT)
        return HotTextColor;
    return TextColor;
}

DWORD CThemedButtonCtrl::OnPrePaint(int, LPNMCUSTOMDRAW)
{
    return CDRF_SKIPDEFAULT; // everything was drawn at the pre-erase stage
}

DWORD CThemedButtonCtrl::OnPreErase(int, LPNMCUSTOMDRAW cd)
{
    HDC hdc = cd->hdc;
    const RECT rc = cd->rc;

    if (BackgroundBrush == nullptr)
        BackgroundBrush = CreateParentBackgroundBrush(m_hWnd, RootWindow);
    if (BackgroundBrush != nullptr) {
        // The brush origin stays at (0, 0) of hdc, the button's top left
        // corner, so each pixel gets the root's pixel under it.
        win::ScopedSelect brush(hdc, BackgroundBrush);
        ::PatBlt(hdc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, PATCOPY);
    }

    BITMAP bm{}; // stays 0 x 0 without a skin: no frame is drawn
    if (SkinBitmap != nullptr)
        ::GetObjectW(SkinBitmap, sizeof(bm), &bm);
    const int fw = bm.bmWidth / static_cast<int>(kSkinFrameCount);
    const int frame = static_cast<int>(FrameForState(cd->uItemState));
    if (fw > 0 && bm.bmHeight > 0) {
        win::ScopedMemoryDC skinDC(hdc);
        if (skinDC) {
            win::ScopedSelect skin(skinDC.get(), SkinBitmap);
            const RECT source{frame * fw, 0, (frame + 1) * fw, bm.bmHeight};
            AlphaBlendNineGrid(hdc, rc, skinDC.get(), source, SkinMargins);
        }
    }

    wchar_t caption[kCaptionLimit] = {};
    const int length = ::GetWindowTextW(m_hWnd, caption, kCaptionLimit);
    {
        win::ScopedSelect font(hdc, FontHandle);
        const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        const COLORREF oldColour = ::SetTextColor(hdc, TextColorForState(cd->uItemState));
        RECT textRect = rc;
        ::DrawTextW(hdc, caption, length, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ::SetTextColor(hdc, oldColour);
        ::SetBkMode(hdc, oldMode);
    }
    return CDRF_SKIPDEFAULT;
}

LRESULT CThemedButtonCtrl::OnMoveOrSize(UINT, WPARAM, LPARAM, BOOL&)
{
    DropBackground(); // the background under the new place differs
    return 1;
}

LRESULT CThemedButtonCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    FontHandle = reinterpret_cast<HFONT>(wParam);
    bHandled = FALSE; // the button keeps the font as well
    return 0;
}

void CThemedButtonCtrl::DropBackground()
{
    if (BackgroundBrush != nullptr) {
        ::DeleteObject(BackgroundBrush);
        BackgroundBrush = nullptr;
    }
}

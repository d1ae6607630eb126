// The transparent label (themed_label.h).
#include "dialog/themed_label.h"

#include <memory>

#include "dialog/themed_button.h"
#include "platform/win/gdi_scoped.h"
#include "platform/win/gdiplus_include.h"
#include "platform/win/win_check.h"

CThemedLabelCtrl::~CThemedLabelCtrl()
{
    DropBackground();
}

BOOL CThemedLabelCtrl::SubclassWindow(HWND hWnd)
{
    if (!CWindowImpl::SubclassWindow(hWnd))
        return FALSE;
    Init();
    return TRUE;
}

void CThemedLabelCtrl::Init()
{
    // For a dialog item this is the dialog: a dialog without WS_POPUP has no
    // parent as far as GetParent goes, even when it has an owner.
    HWND top = m_hWnd;
    while (HWND parent = ::GetParent(top))
        top = parent;
    RootWindow = top;
    Alignment = AlignCenter;
    FontHandle = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    TextColor = RGB(0, 0, 0);
}

void CThemedLabelCtrl::SetTextColor(COLORREF colour)
{
    TextColor = colour;
    if (::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CThemedLabelCtrl::SetAlignment(UINT alignment)
{
    Alignment = alignment;
    if (::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CThemedLabelCtrl::OnSize()
{
    DropBackground();
    return 1;
}

LRESULT CThemedLabelCtrl::OnMove(UINT, WPARAM, LPARAM, BOOL&)
{
    DropBackground();
    return 1;
}

LRESULT CThemedLabelCtrl::OnSetFont(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    FontHandle = reinterpret_cast<HFONT>(wParam);
    bHandled = FALSE; // the static control keeps the font as well
    return 0;
}

LRESULT CThemedLabelCtrl::OnSetText(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const LRESULT stored = DefWindowProc(uMsg, wParam, lParam);
    // Paint now, not at the next WM_PAINT: a text set from a worker thread
    // must be on screen when its SetWindowTextW returns.
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return stored;
}

LRESULT CThemedLabelCtrl::OnPaint(HDC hdc)
{
    if (hdc != nullptr) {
        DoPaint(hdc);
        return 0;
    }
    PAINTSTRUCT ps{};
    HDC paintDC = ::BeginPaint(m_hWnd, &ps);
    if (paintDC != nullptr)
        DoPaint(paintDC);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CThemedLabelCtrl::DoPaint(HDC target)
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    const int w = rc.right, h = rc.bottom;
    if (w <= 0 || h <= 0)
        return;

    win::ScopedMemoryDC surface(target);
    win::ScopedBitmap surfaceBitmap(::CreateCompatibleBitmap(target, w, h));
    if (!WIN_CHECK(surface) || !WIN_CHECK(surfaceBitmap))
        return; // nothing to compose on; the next paint tries again
    win::ScopedSelect selectSurface(surface.get(), surfaceBitmap.get());

    if (BackgroundBrush == nullptr)
        BackgroundBrush = CreateParentBackgroundBrush(m_hWnd, RootWindow);
    if (BackgroundBrush != nullptr) {
        win::ScopedSelect brush(surface.get(), BackgroundBrush);
        ::PatBlt(surface.get(), 0, 0, w, h, PATCOPY);
    }

    wchar_t text[kTextLimit] = {};
    const int length = ::GetWindowTextW(m_hWnd, text, kTextLimit);

    {
        Gdiplus::Graphics graphics(surface.get());
        const Gdiplus::TextRenderingHint savedHint = graphics.GetTextRenderingHint();
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);

        LOGFONTA lf{};
        const bool haveLogFont = FontHandle != nullptr && ::GetObjectA(FontHandle, sizeof(lf), &lf) != 0;
        // GDI+ objects cannot be copied: pick the constructor, then own it.
        std::unique_ptr<Gdiplus::Font> font(haveLogFont ? new Gdiplus::Font(surface.get(), &lf)
                                                        : new Gdiplus::Font(surface.get()));
        Gdiplus::SolidBrush brush(
            Gdiplus::Color(255, GetRValue(TextColor), GetGValue(TextColor), GetBValue(TextColor)));
        Gdiplus::StringFormat format(0, LANG_NEUTRAL);
        format.SetAlignment(static_cast<Gdiplus::StringAlignment>(Alignment));
        const Gdiplus::RectF layout(0.0f, 0.0f, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h));
        graphics.DrawString(text, length, font.get(), layout, &format, &brush);

        graphics.SetTextRenderingHint(savedHint);
    }

    ::BitBlt(target, 0, 0, w, h, surface.get(), 0, 0, SRCCOPY);
}

void CThemedLabelCtrl::DropBackground()
{
    if (BackgroundBrush != nullptr) {
        ::DeleteObject(BackgroundBrush);
        BackgroundBrush = nullptr;
    }
}

// Control wrappers and the custom-draw dispatch in the style of WTL:
// CButtonT and CStaticT (typed CWindow wrappers for push buttons and static
// controls) and CCustomDraw (routes NM_CUSTOMDRAW by drawing stage).
//
// CCustomDraw<T> is a mix-in: T (a CWindowImpl) hides the stage handlers it
// wants (OnPrePaint, OnPreErase, ...; DWORD f(int idCtrl, LPNMCUSTOMDRAW))
// and chains to the mix-in's map. Its map 0 takes WM_NOTIFY (for a parent
// that draws its children) and its map 1 takes the reflected OCM_NOTIFY (for
// a control that draws itself):
//
//   BEGIN_MSG_MAP(CMyButton)
//       CHAIN_MSG_MAP_ALT(CCustomDraw<CMyButton>, 1)
//   END_MSG_MAP()
//
// Stages that T does not handle answer CDRF_DODEFAULT; an unknown stage is
// not handled. Not here: painting itself.
#pragma once

#include "platform/win/atl_window.h"

#include <commctrl.h>

namespace WTL {

template <class TBase = ATL::CWindow>
class CButtonT : public TBase {
public:
    CButtonT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CButtonT& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return WC_BUTTONW; }

    UINT GetState() const { return static_cast<UINT>(::SendMessageW(this->m_hWnd, BM_GETSTATE, 0, 0)); }
    void SetState(BOOL bHighlight) { ::SendMessageW(this->m_hWnd, BM_SETSTATE, bHighlight, 0); }
    int GetCheck() const { return static_cast<int>(::SendMessageW(this->m_hWnd, BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { ::SendMessageW(this->m_hWnd, BM_SETCHECK, nCheck, 0); }
    UINT GetButtonStyle() const { return static_cast<UINT>(::GetWindowLongPtrW(this->m_hWnd, GWL_STYLE)) & 0xFFFF; }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE)
    {
        ::SendMessageW(this->m_hWnd, BM_SETSTYLE, nStyle, static_cast<LPARAM>(bRedraw));
    }
    void Click() { ::SendMessageW(this->m_hWnd, BM_CLICK, 0, 0); }
};
using CButton = CButtonT<ATL::CWindow>;

template <class TBase = ATL::CWindow>
class CStaticT : public TBase {
public:
    CStaticT(HWND hWnd = nullptr) : TBase(hWnd) {}
    CStaticT& operator=(HWND hWnd)
    {
        this->m_hWnd = hWnd;
        return *this;
    }
    static LPCWSTR GetWndClassName() { return WC_STATICW; }

    HICON GetIcon() const { return reinterpret_cast<HICON>(::SendMessageW(this->m_hWnd, STM_GETICON, 0, 0)); }
    HICON SetIcon(HICON hIcon)
    {
        return reinterpret_cast<HICON>(
            ::SendMessageW(this->m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
    }
    HBITMAP GetBitmap() const
    {
        return reinterpret_cast<HBITMAP>(::SendMessageW(this->m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    }
    HBITMAP SetBitmap(HBITMAP hBitmap)
    {
        return reinterpret_cast<HBITMAP>(
            ::SendMessageW(this->m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
    }
};
using CStatic = CStaticT<ATL::CWindow>;

template <class T>
class CCustomDraw {
public:
    BEGIN_MSG_MAP_MIXIN(CCustomDraw<T>)
        NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnCustomDraw)
    ALT_MSG_MAP(1)
        REFLECTED_NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnCustomDraw)
    END_MSG_MAP()

    LRESULT OnCustomDraw(int idCtrl, LPNMHDR pnmh, BOOL& bHandled)
    {
        T* pT = static_cast<T*>(this);
        auto* cd = reinterpret_cast<LPNMCUSTOMDRAW>(pnmh);
        switch (cd->dwDrawStage) {
        case CDDS_PREPAINT:
            return pT->OnPrePaint(idCtrl, cd);
        case CDDS_POSTPAINT:
            return pT->OnPostPaint(idCtrl, cd);
        case CDDS_PREERASE:
            return pT->OnPreErase(idCtrl, cd);
        case CDDS_POSTERASE:
            return pT->OnPostErase(idCtrl, cd);
        case CDDS_ITEMPREPAINT:
            return pT->OnItemPrePaint(idCtrl, cd);
        case CDDS_ITEMPOSTPAINT:
            return pT->OnItemPostPaint(idCtrl, cd);
        case CDDS_ITEMPREERASE:
            return pT->OnItemPreErase(idCtrl, cd);
        case CDDS_ITEMPOSTERASE:
            return pT->OnItemPostErase(idCtrl, cd);
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
            return pT->OnSubItemPrePaint(idCtrl, cd);
        default:
            bHandled = FALSE;
            return 0;
        }
    }

    // Defaults, hidden by T where it draws.
    DWORD OnPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPostPaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPreErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnPostErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPostPaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPreErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnItemPostErase(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
    DWORD OnSubItemPrePaint(int, LPNMCUSTOMDRAW) { return CDRF_DODEFAULT; }
};

} // namespace WTL

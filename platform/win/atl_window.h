// Window and dialog classes in the style of ATL, written for this module:
// CWindowImplRoot (message map owner and reflection of notifications),
// CWindowImpl (subclassing of an existing window) and CDialogImpl (a modal
// dialog built from a template). Include this one header to get CWindow, the
// message-map macros and these classes.
//
// How an object meets its window: instead of a machine-code thunk, the object
// is stored with the window as a window property (kObjectProperty), and one
// window procedure per class template looks it up. A window carries at most
// one object of ours; subclassing a window that already has one fails.
//
// Lifecycle: the object is bound when it subclasses the window (CWindowImpl)
// or at the first message of the dialog (CDialogImpl). It is unbound at
// WM_NCDESTROY (m_hWnd becomes null, OnFinalMessage runs), so the same object
// can be attached to a new window later. An object destroyed while its window
// lives puts the window's previous procedure back first.
//
// Threads: all messages of a window reach its object on the window's thread.
// DoModal may run on any thread that may own windows; nested dialogs on one
// thread work.
//
// Not here: CWindow's plain wrappers (atl_cwindow.h), message-map macros
// (atl_message_map.h), the button, static and custom-draw helpers
// (wtl_controls.h).
#pragma once

#include "platform/win/atl_cwindow.h"
#include "platform/win/atl_message_map.h"
#include "platform/win/atl_module.h"

namespace ATL {

// Name of the window property that holds the object of a window.
inline constexpr const wchar_t* kObjectProperty = L"Corvane.AtlStandIn.Object";

template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    CWindowImplRoot() = default;
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;
    virtual ~CWindowImplRoot() = default;

    // The message being processed now (null outside a window procedure).
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    // Sends a child control's notification back to that child as
    // OCM__BASE + uMsg and returns the child's answer. bHandled := FALSE
    // (result 1) when the message is not a notification or names no child.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        HWND child = ReflectionTarget(uMsg, wParam, lParam);
        if (child == nullptr || !::IsWindow(child)) {
            bHandled = FALSE;
            return 1;
        }
        bHandled = TRUE;
        return ::SendMessageW(child, OCM__BASE + uMsg, wParam, lParam);
    }

protected:
    const MSG* m_pCurrentMsg = nullptr;

private:
    HWND ReflectionTarget(UINT uMsg, WPARAM wParam, LPARAM lParam) const
    {
        switch (uMsg) {
        case WM_COMMAND:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return reinterpret_cast<HWND>(lParam); // null for menus and accelerators
        case WM_NOTIFY:
            return lParam != 0 ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
        case WM_PARENTNOTIFY:
            switch (LOWORD(wParam)) {
            case WM_CREATE:
            case WM_DESTROY:
                return reinterpret_cast<HWND>(lParam);
            default:
                return ::GetDlgItem(this->m_hWnd, HIWORD(wParam));
            }
        case WM_DRAWITEM: // wParam 0: a menu item
            return wParam != 0 ? reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        case WM_MEASUREITEM:
            return wParam != 0
                       ? ::GetDlgItem(this->m_hWnd, reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID)
                       : nullptr;
        case WM_COMPAREITEM:
            return wParam != 0 ? reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        case WM_DELETEITEM:
            return wParam != 0 ? reinterpret_cast<const DELETEITEMSTRUCT*>(lParam)->hwndItem : nullptr;
        default:
            return nullptr;
        }
    }
};

// Subclassing of an existing window: the object's procedure replaces the
// window's (GWLP_WNDPROC) and what its map does not handle goes to the
// previous procedure.
template <class TBase = CWindow, class TWinTraits = CWinTraits<0, 0>>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    using Base = CWindowImplRoot<TBase>;
    WNDPROC m_pfnSuperWindowProc = nullptr;

    // Puts the window back as it was if it still lives: an object must never
    // leave a window pointing at freed memory.
    ~CWindowImplBaseT() override { Unbind(/*restoreProc=*/true); }

    // TRUE when the window is now ours. FALSE (nothing attached) for a null
    // or dead handle, an object already attached, a window that carries
    // another object, or a refused replacement of the procedure.
    BOOL SubclassWindow(HWND hWnd)
    {
        if (this->m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd))
            return FALSE;
        if (::GetPropW(hWnd, kObjectProperty) != nullptr)
            return FALSE;
        if (!::SetPropW(hWnd, kObjectProperty, static_cast<Base*>(this)))
            return FALSE;
        ::SetLastError(0);
        auto previous = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        if (previous == nullptr && ::GetLastError() != 0) {
            ::RemovePropW(hWnd, kObjectProperty);
            return FALSE;
        }
        m_pfnSuperWindowProc = previous;
        this->m_hWnd = hWnd;
        return TRUE;
    }

    // Gives the window back its previous procedure; returns the handle, or
    // null when the object was not attached.
    HWND UnsubclassWindow()
    {
        HWND h = this->m_hWnd;
        Unbind(/*restoreProc=*/true);
        return h;
    }

    // Default processing: the window's previous procedure.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (m_pfnSuperWindowProc == nullptr)
            return ::DefWindowProcW(this->m_hWnd, uMsg, wParam, lParam);
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, uMsg, wParam, lParam);
    }
    LRESULT DefWindowProc()
    {
        const MSG* m = this->m_pCurrentMsg;
        return m != nullptr ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
    }

    virtual WNDPROC GetWindowProc() { return WindowProc; }
    // Called after the last message of the window; the object is unbound.
    virtual void OnFinalMessage(HWND) {}

    static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* root = static_cast<Base*>(::GetPropW(hWnd, kObjectProperty));
        auto* self = static_cast<CWindowImplBaseT*>(root);
        if (self == nullptr)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        MSG msg{};
        msg.hwnd = hWnd;
        msg.message = uMsg;
        msg.wParam = wParam;
        msg.lParam = lParam;
        const MSG* outer = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
        if (!handled)
            result = self->DefWindowProc(uMsg, wParam, lParam);
        self->m_pCurrentMsg = outer;
        if (uMsg == WM_NCDESTROY) {
            self->Unbind(/*restoreProc=*/true);
            self->OnFinalMessage(hWnd);
        }
        return result;
    }

private:
    void Unbind(bool restoreProc)
    {
        HWND h = this->m_hWnd;
        if (h == nullptr)
            return;
        if (::IsWindow(h)) {
            // Only undo what is still ours: if someone subclassed the window
            // after us, their procedure stays and forwards to ours, which then
            // finds no object and falls back to DefWindowProcW.
            if (restoreProc && m_pfnSuperWindowProc != nullptr &&
                reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(h, GWLP_WNDPROC)) == GetWindowProc())
                ::SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
            if (::GetPropW(h, kObjectProperty) == static_cast<Base*>(this))
                ::RemovePropW(h, kObjectProperty);
        }
        m_pfnSuperWindowProc = nullptr;
        this->m_hWnd = nullptr;
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CWinTraits<0, 0>>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    using WinTraits = TWinTraits;
};

// A dialog from a template. The object is bound to the dialog window at its
// first message (WM_SETFONT or WM_INITDIALOG), through a per-thread slot that
// DoModal fills just before it creates the window.
template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    using Base = CWindowImplRoot<TBase>;

    ~CDialogImplBaseT() override
    {
        HWND h = this->m_hWnd;
        if (h != nullptr && ::IsWindow(h) && ::GetPropW(h, kObjectProperty) == static_cast<Base*>(this))
            ::RemovePropW(h, kObjectProperty);
        this->m_hWnd = nullptr;
    }

    virtual DLGPROC GetDialogProc() { return DialogProc; }
    virtual void OnFinalMessage(HWND) {}

    BOOL EndDialog(int nRetCode) { return ::EndDialog(this->m_hWnd, nRetCode); }

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* root = static_cast<Base*>(::GetPropW(hWnd, kObjectProperty));
        if (root == nullptr) {
            root = PendingDialog();
            if (root == nullptr)
                return FALSE;
            PendingDialog() = nullptr;
            root->m_hWnd = hWnd;
            ::SetPropW(hWnd, kObjectProperty, root);
        }
        auto* self = static_cast<CDialogImplBaseT*>(root);
        MSG msg{};
        msg.hwnd = hWnd;
        msg.message = uMsg;
        msg.wParam = wParam;
        msg.lParam = lParam;
        const MSG* outer = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT result = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
        self->m_pCurrentMsg = outer;
        if (uMsg == WM_NCDESTROY) {
            ::RemovePropW(hWnd, kObjectProperty);
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd);
            return handled;
        }
        if (!handled)
            return FALSE;
        // The dialog manager takes these results as the return value itself;
        // every other message's result goes through DWLP_MSGRESULT.
        switch (uMsg) {
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return static_cast<INT_PTR>(result);
        default:
            ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, static_cast<LONG_PTR>(result));
            return TRUE;
        }
    }

protected:
    // The dialog object that DoModal on this thread is creating a window for.
    static Base*& PendingDialog()
    {
        static thread_local Base* pending = nullptr;
        return pending;
    }
};

// T names its template id as `enum { IDD = ... };`.
template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    using BaseT = CDialogImplBaseT<TBase>;

    // Runs the dialog modally; returns the code given to EndDialog, or -1
    // when the window cannot be created (no template, no display) or the
    // object already has a window. The object may be run again afterwards.
    INT_PTR DoModal(HWND hWndParent = ::GetActiveWindow(), LPARAM dwInitParam = 0)
    {
        if (this->m_hWnd != nullptr)
            return -1;
        BaseT::PendingDialog() = static_cast<typename BaseT::Base*>(this);
        INT_PTR r = ::DialogBoxParamW(AtlModule().GetResourceInstance(), MAKEINTRESOURCEW(T::IDD), hWndParent,
                                      this->GetDialogProc(), dwInitParam);
        // A window that was never made never took the slot.
        BaseT::PendingDialog() = nullptr;
        return r;
    }
};

} // namespace ATL

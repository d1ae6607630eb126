// Message maps in the style of ATL: the CMessageMap interface and the macros
// that build ProcessWindowMessage, plus the reflected-message ids (OCM_*).
//
// How a message map is written (inside the class body):
//
//   BEGIN_MSG_MAP(CMyDlg)
//       MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)      // LRESULT f(UINT, WPARAM, LPARAM, BOOL&)
//       MESSAGE_RANGE_HANDLER(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, OnMouse)
//       COMMAND_ID_HANDLER(IDCANCEL, OnCancel)            // LRESULT f(WORD code, WORD id, HWND, BOOL&)
//       NOTIFY_CODE_HANDLER(NM_CLICK, OnClick)            // LRESULT f(int idCtrl, LPNMHDR, BOOL&)
//       REFLECTED_NOTIFY_CODE_HANDLER(NM_CUSTOMDRAW, OnCustomDraw)  // in a child: OCM_NOTIFY
//       CHAIN_MSG_MAP(CBaseClass)                         // ask a base's map
//       REFLECT_NOTIFICATIONS()                           // in a parent: send to the child
//   END_MSG_MAP()
//
// Entries are tried in order. A handler is entered with bHandled = TRUE; it
// sets bHandled = FALSE to let the search go on (and, when no entry takes
// the message, the window's default processing). The value a handler
// returns becomes the message's result when it is handled. Commands are
// matched on the low word of wParam (the control id) alone.
//
// Not here: the window procedures that call the map (atl_window.h).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace ATL {

// What a window procedure of ours asks an object: TRUE when the message was
// handled, with lResult set; FALSE for default processing.
class CMessageMap {
public:
    virtual BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                      DWORD dwMsgMapID = 0) = 0;

protected:
    ~CMessageMap() = default;
};

} // namespace ATL

// A notification that a parent reflects back to the child that sent it
// arrives at the child as OCM__BASE + the original message.
#define OCM__BASE (WM_USER + 0x1c00)
#define OCM_COMMAND (OCM__BASE + WM_COMMAND)
#define OCM_CTLCOLORBTN (OCM__BASE + WM_CTLCOLORBTN)
#define OCM_CTLCOLOREDIT (OCM__BASE + WM_CTLCOLOREDIT)
#define OCM_CTLCOLORDLG (OCM__BASE + WM_CTLCOLORDLG)
#define OCM_CTLCOLORLISTBOX (OCM__BASE + WM_CTLCOLORLISTBOX)
#define OCM_CTLCOLORMSGBOX (OCM__BASE + WM_CTLCOLORMSGBOX)
#define OCM_CTLCOLORSCROLLBAR (OCM__BASE + WM_CTLCOLORSCROLLBAR)
#define OCM_CTLCOLORSTATIC (OCM__BASE + WM_CTLCOLORSTATIC)
#define OCM_DRAWITEM (OCM__BASE + WM_DRAWITEM)
#define OCM_MEASUREITEM (OCM__BASE + WM_MEASUREITEM)
#define OCM_DELETEITEM (OCM__BASE + WM_DELETEITEM)
#define OCM_VKEYTOITEM (OCM__BASE + WM_VKEYTOITEM)
#define OCM_CHARTOITEM (OCM__BASE + WM_CHARTOITEM)
#define OCM_COMPAREITEM (OCM__BASE + WM_COMPAREITEM)
#define OCM_HSCROLL (OCM__BASE + WM_HSCROLL)
#define OCM_VSCROLL (OCM__BASE + WM_VSCROLL)
#define OCM_PARENTNOTIFY (OCM__BASE + WM_PARENTNOTIFY)
#define OCM_NOTIFY (OCM__BASE + WM_NOTIFY)

#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0) override                                                 \
    {                                                                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

// The same for a class that is not itself a window (a mix-in such as
// CCustomDraw), whose map a window class chains to.
#define BEGIN_MSG_MAP_MIXIN(theClass)                                                                        \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0)                                                          \
    {                                                                                                        \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

// Starts an alternate map, reached through CHAIN_MSG_MAP_ALT.
#define ALT_MSG_MAP(msgMapID)                                                                                \
    break;                                                                                                   \
    case msgMapID:

#define MESSAGE_HANDLER(msg, func)                                                                           \
    if (uMsg == static_cast<UINT>(msg)) {                                                                    \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define MESSAGE_RANGE_HANDLER(msgFirst, msgLast, func)                                                       \
    if (uMsg >= static_cast<UINT>(msgFirst) && uMsg <= static_cast<UINT>(msgLast)) {                         \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define COMMAND_ID_HANDLER(id, func)                                                                         \
    if (uMsg == WM_COMMAND && LOWORD(wParam) == static_cast<WORD>(id)) {                                     \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define NOTIFY_CODE_HANDLER(cd, func)                                                                        \
    if (uMsg == WM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->code == static_cast<UINT>(cd)) {             \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define REFLECTED_NOTIFY_CODE_HANDLER(cd, func)                                                              \
    if (uMsg == OCM_NOTIFY && reinterpret_cast<LPNMHDR>(lParam)->code == static_cast<UINT>(cd)) {            \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define CHAIN_MSG_MAP(theChainClass)                                                                         \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult))                           \
        return TRUE;

#define CHAIN_MSG_MAP_ALT(theChainClass, msgMapID)                                                           \
    if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID))                 \
        return TRUE;

// Sends a child's notification back to the child (ReflectNotifications of
// CWindowImplRoot, atl_window.h). Not handled when the message names no child.
#define REFLECT_NOTIFICATIONS()                                                                              \
    {                                                                                                        \
        bHandled = TRUE;                                                                                     \
        lResult = this->ReflectNotifications(uMsg, wParam, lParam, bHandled);                                \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define END_MSG_MAP()                                                                                        \
    break;                                                                                                   \
    default:                                                                                                 \
        break;                                                                                               \
        }                                                                                                    \
        return FALSE;                                                                                        \
    }

// CWindow::CenterWindow (atl_cwindow.h): the one CWindow operation with more
// to it than a forward.
#include "platform/win/atl_cwindow.h"

#include <algorithm>

namespace ATL {

BOOL CWindow::CenterWindow(HWND hWndCenter)
{
    const DWORD style = GetStyle();
    RECT self{};
    if (!::GetWindowRect(m_hWnd, &self))
        return FALSE;
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;

    RECT area{};   // where the window must stay
    RECT centre{}; // what it is centred over
    if (style & WS_CHILD) {
        HWND parent = ::GetParent(m_hWnd);
        ::GetClientRect(parent, &area);
        centre = area;
        if (hWndCenter != nullptr && hWndCenter != parent) {
            ::GetWindowRect(hWndCenter, &centre);
            ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&centre), 2);
        }
    } else {
        if (hWndCenter == nullptr)
            hWndCenter = ::GetWindow(m_hWnd, GW_OWNER);
        // A hidden or minimised owner is no place to centre on.
        if (hWndCenter != nullptr && (!::IsWindowVisible(hWndCenter) || ::IsIconic(hWndCenter)))
            hWndCenter = nullptr;
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        HMONITOR monitor = ::MonitorFromWindow(hWndCenter != nullptr ? hWndCenter : m_hWnd,
                                               MONITOR_DEFAULTTONEAREST);
        if (!::GetMonitorInfoW(monitor, &info))
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
        area = info.rcWork;
        if (hWndCenter != nullptr)
            ::GetWindowRect(hWndCenter, &centre);
        else
            centre = area;
    }

    int left = (centre.left + centre.right) / 2 - width / 2;
    int top = (centre.top + centre.bottom) / 2 - height / 2;
    // Keep it inside the area; a window larger than the area sticks to its
    // top left corner.
    left = std::max(static_cast<int>(area.left), std::min(left, static_cast<int>(area.right) - width));
    top = std::max(static_cast<int>(area.top), std::min(top, static_cast<int>(area.bottom) - height));
    return ::SetWindowPos(m_hWnd, nullptr, left, top, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace ATL

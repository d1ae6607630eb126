// Notices and debug output (see notice.h). The one file of the engine side
// that reaches Windows: <windows.h> in the Windows builds, the test host's
// stand-in natively.
#ifdef _WIN32
#include <windows.h>
#else
#include "host/win_shim.h"
#endif

#include "host/editor.h"
#include "shell/notice.h"

const wchar_t* const NoticeCaption = L"Corvane Message";

void ShowNotice(std::wstring text)
{
    MessageBoxW(adsw_acadMainWnd(), text.c_str(), NoticeCaption, MB_OK | MB_ICONEXCLAMATION);
}

void DebugOutput(const std::wstring& text) { OutputDebugStringW(text.c_str()); }

// The native build's MessageBoxW and OutputDebugStringW (host/win_shim.h):
// there is no Windows, so every call is recorded for the tests and a box is
// answered at once (IDOK, or what a test's handler answers).
#include "host/win_shim.h"

#include <thread>

#include "db/host_state.h"
#include "host/test_host.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    TestHost::MessageBoxRecord box;
    box.owner = owner;
    box.text = text ? text : L"";
    // Windows titles a box without a caption "Error".
    box.caption = caption ? caption : L"Error";
    box.type = type;
    box.thread = std::this_thread::get_id();
    TestHost::recordMessageBox(box);
    const auto handler = hostdb::messageBoxHandler();
    return handler ? handler(box) : IDOK;
}

void OutputDebugStringW(LPCWSTR text) { TestHost::recordDebugOutput(text ? text : L""); }

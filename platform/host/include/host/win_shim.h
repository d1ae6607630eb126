// The few Windows calls that the module's engine side makes, for the native
// build, where there is no Windows: the test host supplies them and records
// every call (see host/test_host.h). In the Windows builds <windows.h> is used
// instead and this header declares nothing.
#pragma once

#ifndef _WIN32

#include "host/adesk.h"

using UINT = unsigned int;
using BOOL = int;
using LPCWSTR = const wchar_t*;

constexpr UINT MB_OK = 0x00000000u;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030u;
constexpr int IDOK = 1;

// Records the box and answers IDOK at once (or what a test's handler answers).
HOST_API int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
HOST_API void OutputDebugStringW(LPCWSTR text);

#endif

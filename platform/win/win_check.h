// Records failing Win32 calls: WIN_CHECK(expr) evaluates expr, and when it is
// false (FALSE, null, 0) writes the call's text, file:line and GetLastError()
// to the debugger output and keeps it in a short in-process list that tests
// can read. It never throws and never stops the program: a failed call inside
// a host process is logged and the caller goes on with its own fallback.
//
// Thread-safe. The list keeps the latest kMaxRecordedFailures entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace win {

struct Win32Failure {
    std::string expression;
    std::string file;
    int line = 0;
    DWORD lastError = 0;
};

inline constexpr std::size_t kMaxRecordedFailures = 64;

// Records the failure when ok is false; returns ok.
bool CheckWin32(bool ok, const char* expression, const char* file, int line);
std::vector<Win32Failure> RecordedWin32Failures();
void ClearRecordedWin32Failures();

} // namespace win

// Evaluates to the truth of expr (non-null, non-zero), recording a failure.
#define WIN_CHECK(expr) (::win::CheckWin32(static_cast<bool>(expr), #expr, __FILE__, __LINE__))

// The record of failing Win32 calls behind WIN_CHECK (win_check.h).
#include "platform/win/win_check.h"

#include <deque>
#include <mutex>

#include <boost/format.hpp>

namespace win {
namespace {

// Built on first call, so a check made during another file's static initialisation still finds a
// live mutex.
std::mutex& FailureMutex()
{
    static std::mutex m;
    return m;
}

// Hold FailureMutex() for as long as the returned reference is in use.
std::deque<Win32Failure>& Failures()
{
    static std::deque<Win32Failure> list;
    return list;
}

} // namespace

bool CheckWin32(bool ok, const char* expression, const char* file, int line)
{
    if (ok)
        return true;
    // Read the error first: formatting may make calls of its own.
    const DWORD error = ::GetLastError();
    Win32Failure failure{expression, file, line, error};
    const std::string text =
        (boost::format("Win32 call failed: %1% at %2%:%3% (error %4%)\n") % expression % file % line % error).str();
    ::OutputDebugStringA(text.c_str());
    std::lock_guard<std::mutex> lock(FailureMutex());
    auto& list = Failures();
    list.push_back(std::move(failure));
    // Drops the oldest from the front: with the list already at the limit, one push removes one
    // entry.
    while (list.size() > kMaxRecordedFailures)
        list.pop_front();
    return false;
}

std::vector<Win32Failure> RecordedWin32Failures()
{
    std::lock_guard<std::mutex> lock(FailureMutex());
    // The copy is finished before the lock is released, so later failures or a clear don't change
    // the caller's list.
    return {Failures().begin(), Failures().end()};
}

void ClearRecordedWin32Failures()
{
    std::lock_guard<std::mutex> lock(FailureMutex());
    Failures().clear();
}

} // namespace win

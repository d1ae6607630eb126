// JoinServingSentMessages (ui_thread_wait.h).
#include "dialog/ui_thread_wait.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Handles every message sent to this thread that is waiting now, and takes
// the keyboard and mouse messages of this thread's windows off its queue and
// drops them (a peek of input messages dispatches the sent ones on its way).
// Posted messages other than input (WM_CLOSE, a posted click) stay queued.
void ServeSentMessagesDroppingInput()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
        // dropped: the dialog is not usable while it waits
    }
}

} // namespace

void JoinServingSentMessages(boost::thread& thread)
{
    if (!thread.joinable())
        return;
    HANDLE handle = thread.native_handle();
    for (;;) {
        ServeSentMessagesDroppingInput();
        // MWMO_INPUTAVAILABLE: wake for a message that is already waiting,
        // not only for one that arrives after this call.
        const DWORD woke = ::MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_SENDMESSAGE | QS_INPUT,
                                                         MWMO_INPUTAVAILABLE);
        if (woke != WAIT_OBJECT_0 + 1)
            break; // the thread ended (or the wait failed: join below anyway)
    }
    thread.join();
}

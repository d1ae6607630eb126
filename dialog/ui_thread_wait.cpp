// JoinServingSentMessages (ui_thread_wait.h).
#include "dialog/ui_thread_wait.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// Handles every message sent to this thread that is waiting now. A peek that
// asks only for sent messages dispatches them and finds nothing to return.
void ServeSentMessages()
{
    MSG msg;
    ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

} // namespace

void JoinServingSentMessages(boost::thread& thread)
{
    if (!thread.joinable())
        return;
    HANDLE handle = thread.native_handle();
    for (;;) {
        ServeSentMessages();
        // MWMO_INPUTAVAILABLE: wake for a sent message that is already
        // waiting, not only for one that arrives after this call.
        const DWORD woke =
            ::MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE);
        if (woke != WAIT_OBJECT_0 + 1)
            break; // the thread ended (or the wait failed: join below anyway)
    }
    thread.join();
}

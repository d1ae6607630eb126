// How the host's main thread waits for one of the dialog's threads without
// blocking against it.
//
// The threads that the main thread waits for (the hover poll, the break
// worker and, through the worker, the engine) need the main thread while it
// waits: the worker's control updates (EnableWindow, SetWindowTextW on the
// dialog's controls) and every engine notice (a message box owned by the
// host's main window, whose creation and end send WM_ENABLE and friends to
// that window) are messages *sent* to the main thread, and a sender waits
// until the receiver's thread handles them. A plain join would deadlock.
//
// So the wait serves sent messages and nothing else: it blocks in
// MsgWaitForMultipleObjectsEx on the thread's handle and on QS_SENDMESSAGE,
// and dispatches sent messages with PeekMessageW(PM_QS_SENDMESSAGE), which
// neither removes nor dispatches posted messages. User input (posted mouse
// and key messages, WM_CLOSE from "CLOSE") stays in the queue until the wait
// is over; a command *sent* to the dialog during the wait is turned away by
// the dialog itself (CMainDlg::WaitingForThread), so no second cancel, break
// or selection can start inside a wait.
#pragma once

#include <boost/thread/thread.hpp>

// Joins thread, serving messages sent to the calling thread meanwhile.
// Returns when the thread has ended (at once for a thread that is not
// joinable). Call it on a thread that owns windows.
void JoinServingSentMessages(boost::thread& thread);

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
// So the wait serves sent messages: it blocks in MsgWaitForMultipleObjectsEx
// on the thread's handle and on QS_SENDMESSAGE | QS_INPUT, and dispatches
// sent messages on each peek.
//
// Keyboard and mouse messages of the waiting thread are taken off its queue
// and dropped. On Windows a message box that the engine thread shows, owned
// by the host's main window, attaches the two threads' input: a click or a
// key given to the frozen dialog would stay at the head of the shared input
// and hold back the keys and clicks that the box needs, so the box could not
// be closed and the wait would never end. The dialog is not usable during a
// wait anyway. Other posted messages (WM_CLOSE from "CLOSE", a posted click)
// stay in the queue until the wait is over; a command *sent* to the dialog
// during the wait is turned away by the dialog itself
// (CMainDlg::WaitingForThread), so no second cancel, break or selection can
// start inside a wait.
#pragma once

#include <boost/thread/thread.hpp>

// Joins thread, serving messages sent to the calling thread meanwhile and
// dropping the keyboard and mouse input that reaches it.
// Returns when the thread has ended (at once for a thread that is not
// joinable). Call it on a thread that owns windows.
void JoinServingSentMessages(boost::thread& thread);

// The test host's own controls: what a test (or the stand-in host program)
// uses to play the user, to inject faults into the host's operations and to
// read what the module printed and showed. Nothing here is part of the host
// interface that the module calls.
//
// Every function may be called from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/acad_status.h"
#include "host/db.h"

class AcEdCommandStack;
class AcRxDynamicLinker;

namespace TestHost {

// Puts everything back as at start-up: faults, scripted answers, logs, the
// registry's entries, the command stack and the main window; the calling
// thread becomes the main thread. The working database is left alone.
HOST_API void reset();

// --- The drawing -----------------------------------------------------------
HOST_API void setWorkingDatabase(AcDbDatabase* db);

// An id that names no object of any live database (isValid() is false), as
// an id left over from a drawing that was closed.
HOST_API AcDbObjectId makeInvalidId();

// --- The user at the selection prompt ----------------------------------------
// Each acedSSGet takes the next scripted answer: the objects picked, or a
// cancel. With no answer left the user cancels.
HOST_API void pickObjects(const std::vector<AcDbObjectId>& picks);
HOST_API void cancelSelection();
HOST_API int pendingSelectionAnswers();
// The prompts that acedSSGet showed, in order.
HOST_API std::vector<std::wstring> selectionPrompts();
// Selection sets made and not yet freed.
HOST_API int openSelectionSets();

// --- The command line ----------------------------------------------------------
HOST_API std::wstring commandLine();
HOST_API void clearCommandLine();

// --- Message boxes and debug output ------------------------------------------
struct MessageBoxRecord {
    HWND owner = nullptr;
    std::wstring text;
    std::wstring caption;
    unsigned int type = 0;
    std::thread::id thread;
    // Windows builds: the Windows id of the thread that showed the box, for
    // the boxes that the message-box closer records (it sees only the
    // window, so it cannot tell the thread's std::thread::id).
    unsigned long windowsThreadId = 0;
};
HOST_API std::vector<MessageBoxRecord> messageBoxes();
// The texts of messageBoxes(), in order.
HOST_API std::vector<std::wstring> messageBoxTexts();
HOST_API void clearMessageBoxes();
// Records a box; the native MessageBoxW does this, and so does the Windows
// host program for the boxes that it closes.
HOST_API void recordMessageBox(const MessageBoxRecord& box);
// Native builds: what answers a box (default: IDOK at once). The handler runs
// on the thread that shows the box, after it has been recorded.
HOST_API void setMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler);
#ifdef _WIN32
// Windows builds: a thread that watches this process's message boxes (a
// "#32770" window captioned "Corvane Message", or any window that is a
// message box), records each once with its owner, text, caption, type (its
// buttons and icon, as far as they can be told) and thread through
// recordMessageBox, and after the delay closes it with OK. Calling start
// again changes the delay. Stop ends and joins the thread; call it before the
// process ends.
HOST_API void startClosingMessageBoxes(std::chrono::milliseconds delay);
HOST_API void stopClosingMessageBoxes();
#endif
HOST_API std::vector<std::wstring> debugOutput();
HOST_API void recordDebugOutput(const std::wstring& text);

// --- The main window -------------------------------------------------------------
HOST_API void setMainWindow(HWND window);
HOST_API std::thread::id mainThread();
HOST_API void setMainThread(std::thread::id thread);

// --- Faults ------------------------------------------------------------------
// Refuses count document locks, after letting skip locks through.
HOST_API void refuseLocks(int count, int skip = 0);
// Opening this id fails with the status, after letting skip opens of it
// through.
HOST_API void failOpen(AcDbObjectId id, Acad::ErrorStatus status = Acad::eInvalidOpenState, int skip = 0);
// Opening this id throws std::bad_alloc, as a host that runs out of memory
// would. Native builds only: in the Windows builds the host is a DLL with a
// run-time library of its own, which no exception may leave.
HOST_API void throwOnOpen(AcDbObjectId id);
// upgradeOpen of this object fails with the status.
HOST_API void failUpgradeOpen(AcDbObjectId id, Acad::ErrorStatus status = Acad::eHadMultipleReaders);
// Refuses count appendAcDbEntity calls (with eNotApplicable), after letting
// skip through; only calls that would otherwise succeed count.
HOST_API void refuseAppends(int count, int skip = 0);
// erase() of this object fails.
HOST_API void refuseErase(AcDbObjectId id, Acad::ErrorStatus status = Acad::eCannotBeErasedByCaller);
// Refuses count getSplitCurves calls of any curve (with eInvalidInput and no
// pieces), after letting skip through.
HOST_API void refuseSplits(int count, int skip = 0);
// Refuses count getPlane calls of any curve (with eNotApplicable; the plane
// and the planarity are left as they were), after letting skip through.
HOST_API void refusePlanes(int count, int skip = 0);
// Runs the action once, on the thread that splits, at the start of the
// getSplitCurves call after skip such calls (refused ones included); lets
// tests act at a known point of a break, such as raising the cancel flag
// while a group's pieces wait to be appended.
HOST_API void atSplit(std::function<void()> action, int skip = 0);
// Each curve operation (parameters, points, lengths, intersections, splits)
// first sleeps this long; lets tests catch a break in the middle.
HOST_API void setCurveOperationDelay(std::chrono::microseconds delay);
HOST_API std::chrono::microseconds curveOperationDelay();
HOST_API void clearFaults();

// Counters of what the faults did and what the module asked.
HOST_API int locksTaken();
HOST_API int locksRefused();

// --- Rule checks -----------------------------------------------------------------
// Breaches of the host's rules that the module committed: a database object
// read while closed or changed while not open for write, a change to the
// drawing without a document lock, an object closed twice.
HOST_API std::vector<std::wstring> violations();
HOST_API void clearViolations();
HOST_API void recordViolation(const std::wstring& what);

// --- The module's side of the host ------------------------------------------------
HOST_API AcEdCommandStack* commandStack();
HOST_API AcRxDynamicLinker* dynamicLinker();
// Runs a registered command by its typed name; false when there is none.
HOST_API bool runCommand(const ACHAR* typedName);

} // namespace TestHost

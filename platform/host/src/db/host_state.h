// The test host's process-wide state behind host/test_host.h: the scripted
// user, the command line, the message boxes and debug output, the main
// window, the injected faults and the recorded rule violations.
//
// Everything is guarded by State::mutex; the calls below take it themselves.
// The fault queries and the lock counter are cheap when no fault is set (one
// atomic read or add), since the database asks them on every open, lock and
// append.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/test_host.h"

namespace hostdb {

struct State {
    State();

    std::mutex mutex;

    // Selection: each answer is a pick list, or nothing for a cancel.
    std::deque<std::optional<std::vector<AcDbObjectId>>> answers;
    std::vector<std::wstring> prompts;
    std::map<Adesk::LongPtr, std::vector<AcDbObjectId>> selectionSets;
    Adesk::LongPtr nextSelectionSet = 1;

    std::wstring commandLine;
    std::vector<TestHost::MessageBoxRecord> boxes;
    std::function<int(const TestHost::MessageBoxRecord&)> boxHandler;
    std::vector<std::wstring> debugOutput;
    HWND mainWindow = nullptr;
    std::thread::id mainThread;

    // Faults.
    int locksToSkip = 0;
    int locksToRefuse = 0;
    int appendsToSkip = 0;
    int appendsToRefuse = 0;
    std::map<const AcDbStub*, Acad::ErrorStatus> openFaults;
    std::map<const AcDbStub*, Acad::ErrorStatus> upgradeFaults;
    std::map<const AcDbStub*, Acad::ErrorStatus> eraseFaults;
    // Opens of an id with an open fault let through before it fails.
    std::map<const AcDbStub*, int> openSkips;
    std::set<const AcDbStub*> throwingOpens;
    int splitsToSkip = 0;
    int splitsToRefuse = 0;
    int planesToSkip = 0;
    int planesToRefuse = 0;
    int splitActionSkip = 0;
    std::function<void()> splitAction;
    std::atomic<bool> anyObjectFault{false};
    // Raised (under the mutex) while a lock or append count is set; while
    // low, takeLockRefusal and takeAppendRefusal need not take the mutex.
    std::atomic<bool> anyLockFault{false};
    std::atomic<bool> anyAppendFault{false};
    // Raised while a split or plane fault (or the split action) is set.
    std::atomic<bool> anySplitFault{false};
    std::atomic<bool> anyPlaneFault{false};
    std::atomic<long long> curveDelayMicroseconds{0};

    std::atomic<int> locksTaken{0};
    int locksRefused = 0;
    std::vector<std::wstring> violations;

    void clearFaultsLocked();
};

State& state();

// Each call consumes one lock or append from the injected fault's count.
bool takeLockRefusal();
void countLockTaken();
bool takeAppendRefusal();

// The injected status for this stub, or eOk. openFault consumes one of the
// opens let through, and throws std::bad_alloc for a throwing open.
Acad::ErrorStatus openFault(const AcDbStub* stub);
// Each call consumes one split or plane query from the injected fault's
// count; takeSplitRefusal first runs the split action when its turn has come.
bool takeSplitRefusal();
bool takePlaneRefusal();
Acad::ErrorStatus upgradeFault(const AcDbStub* stub);
Acad::ErrorStatus eraseFault(const AcDbStub* stub);

// The handler that answers message boxes (null: answer IDOK).
std::function<int(const TestHost::MessageBoxRecord&)> messageBoxHandler();

// Puts the system registry's entries, the command stack and the dynamic
// linker back as at start-up (registry.cpp).
void resetRegistry();

} // namespace hostdb

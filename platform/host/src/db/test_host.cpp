// The test host's controls (host/test_host.h): the scripted user, the logs,
// the faults and the rule checks. The editor and the database read this
// state through host_state.h.
#include <new>
#include <utility>

#include "db/database_impl.h"
#include "db/host_state.h"
#include "host/test_host.h"

namespace hostdb {

// The first thread to touch state() counts as the main thread until reset() or setMainThread()
// says otherwise.
State::State() : mainThread(std::this_thread::get_id()) {}

// Never destroyed: objects and databases that are statics themselves may
// still record into it while the program ends.
State& state()
{
    static State* s = new State();
    return *s;
}

// The caller must already hold the mutex, as reset() and clearFaults() do. Locking here as well
// would deadlock, because std::mutex is not recursive. Logs and lock counts are not touched.
void State::clearFaultsLocked()
{
    locksToSkip = locksToRefuse = 0;
    appendsToSkip = appendsToRefuse = 0;
    openFaults.clear();
    upgradeFaults.clear();
    eraseFaults.clear();
    openSkips.clear();
    throwingOpens.clear();
    splitsToSkip = splitsToRefuse = 0;
    planesToSkip = planesToRefuse = 0;
    splitActionSkip = 0;
    splitAction = nullptr;
    // The flags fall together with the data they announce. The queries look at them first and skip
    // the mutex while they are false.
    anyObjectFault = false;
    anyLockFault = false;
    anyAppendFault = false;
    anySplitFault = false;
    anyPlaneFault = false;
    curveDelayMicroseconds = 0;
}

namespace {

// A skip-then-refuse counter: lets `skip` calls through, then refuses `refuse`.
bool takeFrom(int& skip, int& refuse)
{
    // Skips are used up before refusals. With skip 2 and refuse 1, calls one and two pass, call
    // three is refused and call four passes again. Both counters change here, so callers hold the
    // mutex.
    if (skip > 0) {
        --skip;
        return false;
    }
    if (refuse > 0) {
        --refuse;
        return true;
    }
    return false;
}

Acad::ErrorStatus faultFor(const std::map<const AcDbStub*, Acad::ErrorStatus>& faults, const AcDbStub* stub)
{
    State& s = state();
    // Read without the mutex, so opens and erases cost no lock while no object fault is set. One
    // flag serves all the object fault maps, so a true value only means that the map is worth
    // searching.
    if (!s.anyObjectFault)
        return Acad::eOk;
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = faults.find(stub);
    return it == faults.end() ? Acad::eOk : it->second;
}

// Sets a skip-then-refuse counter; armed tells the fast path that it (or
// something else of the same call, alsoArmed) is set.
void setCounter(int& skip, int& refuse, std::atomic<bool>& armed, int count, int skipCount, bool alsoArmed = false)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // New counts replace what was left of the old ones; they do not add up.
    refuse = count;
    skip = skipCount;
    // A skip count alone arms the flag too. The flag is not lowered when the counters run out;
    // later calls then take the mutex and find nothing to refuse.
    armed = count > 0 || skipCount > 0 || alsoArmed;
}

// Consumes one call from a counter; false at once while it is not armed.
bool takeCounted(const std::atomic<bool>& armed, int& skip, int& refuse)
{
    if (!armed)
        return false;
    std::lock_guard<std::mutex> guard(state().mutex);
    return takeFrom(skip, refuse);
}

void setObjectFault(std::map<const AcDbStub*, Acad::ErrorStatus>& faults, AcDbObjectId id,
                    Acad::ErrorStatus status)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // A second fault for the same object overwrites the first status.
    faults[id] = status;
    s.anyObjectFault = true;
}

} // namespace

bool takeLockRefusal()
{
    State& s = state();
    if (!s.anyLockFault)
        return false;
    std::lock_guard<std::mutex> guard(s.mutex);
    const bool refused = takeFrom(s.locksToSkip, s.locksToRefuse);
    // Counts the refusals actually handed out, not the calls that were skipped.
    if (refused)
        ++s.locksRefused;
    return refused;
}

void countLockTaken() { ++state().locksTaken; }

bool takeAppendRefusal()
{
    State& s = state();
    return takeCounted(s.anyAppendFault, s.appendsToSkip, s.appendsToRefuse);
}

Acad::ErrorStatus openFault(const AcDbStub* stub)
{
    State& s = state();
    if (!s.anyObjectFault)
        return Acad::eOk;
    std::lock_guard<std::mutex> guard(s.mutex);
    // Looked at before the status faults, so an object with both throws. It throws on each open
    // until the faults are cleared, and the guard frees the mutex on the way out.
    if (s.throwingOpens.count(stub) != 0)
        throw std::bad_alloc();
    auto it = s.openFaults.find(stub);
    if (it == s.openFaults.end())
        return Acad::eOk;
    auto skip = s.openSkips.find(stub);
    // Only opens of this object use up its skips. With a skip of 2 the first two opens succeed,
    // and the third and later ones get the status until the faults are cleared.
    if (skip != s.openSkips.end() && skip->second > 0) {
        --skip->second;
        return Acad::eOk;
    }
    return it->second;
}

// Serves two independent scripts, a one-time action and the refusal counter. The action runs even
// when the same split is refused.
bool takeSplitRefusal()
{
    State& s = state();
    if (!s.anySplitFault)
        return false;
    std::function<void()> action;
    bool refused = false;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        if (s.splitAction) {
            // With a skip of 1 the first split only counts down and the second takes the action.
            // Taking it empties the slot explicitly, because a moved-from std::function has no
            // specified content, so the action runs once.
            if (s.splitActionSkip > 0)
                --s.splitActionSkip;
            else
                action = std::move(s.splitAction), s.splitAction = nullptr;
        }
        // Decided before the action runs, so refusals that the action sets up apply from the next
        // split on.
        refused = takeFrom(s.splitsToSkip, s.splitsToRefuse);
    }
    // Outside the mutex: the action may call the test host itself.
    if (action)
        action();
    return refused;
}

bool takePlaneRefusal()
{
    State& s = state();
    return takeCounted(s.anyPlaneFault, s.planesToSkip, s.planesToRefuse);
}

// Only a reference to the map is formed here; faultFor() takes the mutex before it searches it.
Acad::ErrorStatus upgradeFault(const AcDbStub* stub) { return faultFor(state().upgradeFaults, stub); }
Acad::ErrorStatus eraseFault(const AcDbStub* stub) { return faultFor(state().eraseFaults, stub); }

std::function<int(const TestHost::MessageBoxRecord&)> messageBoxHandler()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Returned as a copy, so the caller can run the handler without the mutex and the handler may
    // use the test host.
    return s.boxHandler;
}

} // namespace hostdb

namespace TestHost {

using hostdb::State;
using hostdb::state;

void reset()
{
    {
        State& s = state();
        std::lock_guard<std::mutex> guard(s.mutex);
        s.answers.clear();
        s.prompts.clear();
        s.selectionSets.clear();
        s.commandLine.clear();
        s.boxes.clear();
        s.boxHandler = nullptr;
        s.debugOutput.clear();
        s.mainWindow = nullptr;
        // The thread that calls reset() becomes the main thread, so a test on a worker thread has
        // to set it again afterwards.
        s.mainThread = std::this_thread::get_id();
        s.clearFaultsLocked();
        s.locksTaken = 0;
        s.locksRefused = 0;
        s.violations.clear();
    }
    // Runs after the block above has released the mutex. Command stack and linker go back to fresh
    // objects, so commands registered earlier have to be registered again.
    hostdb::resetRegistry();
}

void setWorkingDatabase(AcDbDatabase* db) { acdbHostApplicationServices()->setWorkingDatabase(db); }

AcDbObjectId makeInvalidId()
{
    // Lies in no database's stub block, so isValid() is false; it still
    // orders (serial 0: before every live database's ids) and prints.
    static AcDbStub orphan;
    // Each call gives the same id, so two invalid ids made here compare equal.
    return AcDbObjectId(&orphan);
}

void pickObjects(const std::vector<AcDbObjectId>& picks)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // An empty pick list is still an answer and differs from the nullopt that cancelSelection()
    // queues. Answers of both kinds share one queue in the order given.
    s.answers.emplace_back(picks);
}

void cancelSelection()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.answers.emplace_back(std::nullopt);
}

int pendingSelectionAnswers()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return static_cast<int>(s.answers.size());
}

std::vector<std::wstring> selectionPrompts()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // A copy made under the mutex, as in the other log readers, so the caller can walk it while
    // other threads record more.
    return s.prompts;
}

int openSelectionSets()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return static_cast<int>(s.selectionSets.size());
}

std::wstring commandLine()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.commandLine;
}

void clearCommandLine()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.commandLine.clear();
}

std::vector<MessageBoxRecord> messageBoxes()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.boxes;
}

std::vector<std::wstring> messageBoxTexts()
{
    std::vector<std::wstring> texts;
    // messageBoxes() locks and returns a copy, so this function must not hold the mutex itself.
    // The loop keeps that temporary alive to its end.
    for (const MessageBoxRecord& box : messageBoxes())
        texts.push_back(box.text);
    return texts;
}

void clearMessageBoxes()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.boxes.clear();
}

void recordMessageBox(const MessageBoxRecord& box)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.boxes.push_back(box);
}

void setMessageBoxHandler(std::function<int(const MessageBoxRecord&)> handler)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.boxHandler = std::move(handler);
}

std::vector<std::wstring> debugOutput()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.debugOutput;
}

void recordDebugOutput(const std::wstring& text)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.debugOutput.push_back(text);
}

void setMainWindow(HWND window)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.mainWindow = window;
}

std::thread::id mainThread()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.mainThread;
}

void setMainThread(std::thread::id thread)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.mainThread = thread;
}

void refuseLocks(int count, int skip)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.locksToRefuse = count;
    s.locksToSkip = skip;
    // refuseLocks(0, 0) disarms the fault; the count of refusals already given stays.
    s.anyLockFault = count > 0 || skip > 0;
}

void failOpen(AcDbObjectId id, Acad::ErrorStatus status, int skip)
{
    // setObjectFault() locks the mutex itself, so it has to finish before the guard below is
    // taken.
    hostdb::setObjectFault(state().openFaults, id, status);
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.openSkips[id] = skip;
}

void throwOnOpen(AcDbObjectId id)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.throwingOpens.insert(id);
    s.anyObjectFault = true;
}

void failUpgradeOpen(AcDbObjectId id, Acad::ErrorStatus status)
{
    hostdb::setObjectFault(state().upgradeFaults, id, status);
}

void refuseAppends(int count, int skip)
{
    State& s = state();
    hostdb::setCounter(s.appendsToSkip, s.appendsToRefuse, s.anyAppendFault, count, skip);
}

void refuseErase(AcDbObjectId id, Acad::ErrorStatus status) { hostdb::setObjectFault(state().eraseFaults, id, status); }

void refuseSplits(int count, int skip)
{
    State& s = state();
    bool actionSet = false;
    {
        // The guard ends with this block because setCounter() locks the same mutex.
        std::lock_guard<std::mutex> guard(s.mutex);
        actionSet = s.splitAction != nullptr;
    }
    // A pending action keeps the flag up. Without it, refuseSplits(0, 0) after atSplit() would
    // lower the flag, and takeSplitRefusal() would return early and not run the action.
    hostdb::setCounter(s.splitsToSkip, s.splitsToRefuse, s.anySplitFault, count, skip, actionSet);
}

void refusePlanes(int count, int skip)
{
    State& s = state();
    hostdb::setCounter(s.planesToSkip, s.planesToRefuse, s.anyPlaneFault, count, skip);
}

// Replaces an action still waiting, and leaves the refusal counts as they are.
void atSplit(std::function<void()> action, int skip)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.splitAction = std::move(action);
    s.splitActionSkip = skip;
    s.anySplitFault = true;
}

void setCurveOperationDelay(std::chrono::microseconds delay) { state().curveDelayMicroseconds = delay.count(); }

std::chrono::microseconds curveOperationDelay()
{
    return std::chrono::microseconds(state().curveDelayMicroseconds.load());
}

// Drops faults, the pending split action and the curve delay, but keeps violations, message boxes,
// queued answers and the lock counts, so a test can still examine them.
void clearFaults()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.clearFaultsLocked();
}

// An atomic that countLockTaken() raises without the mutex; locksRefused is a plain count and
// needs the lock to be read.
int locksTaken() { return state().locksTaken.load(); }

int locksRefused()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.locksRefused;
}

std::vector<std::wstring> violations()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.violations;
}

void clearViolations()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.violations.clear();
}

void recordViolation(const std::wstring& what)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.violations.push_back(what);
}

} // namespace TestHost

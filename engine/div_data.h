// The engine state of one command run, the globals that reach it, and the
// engine thread.
//
// One CDivData lives for one run of the command (created and destroyed by the
// command body on the host main thread). The selection fills Selection on the
// host main thread while no break runs; StartEngineThread then starts the
// engine thread, which runs BreakAll on CurrentDivData and lowers InProgress
// when it ends. Nothing else is shared between threads without a thread start
// or a join in between, except the two flags InProgress and AbortRequested.
// (The neighbour search of a large group runs on a few threads of its own,
// started and joined within BreakGroup: see neighbour_sets.h.)
//
// Not here: the stages themselves (selection.cpp, entity_copies.cpp,
// planar_groups.cpp, curve_sampling.cpp, grid_index.cpp, group_breaking.cpp,
// intersect_split.cpp, write_back.cpp).
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

#include <boost/thread/thread.hpp>

#include "engine/break_lists.h"
#include "engine/break_statistics.h"
#include "engine/copy_map.h"
#include "engine/result_codes.h"
#include "host/db.h"

struct CSampledCurve;
using SampledCurveList = std::vector<CSampledCurve>;

class CDivData {
public:
    // Sets CurrentDivData to this state and clears AbortRequested.
    CDivData();
    // Releases the lists and the thread object (the thread has been joined by
    // then). Leaves CurrentDivData and AbortRequested alone.
    ~CDivData();
    CDivData(const CDivData&) = delete;
    CDivData& operator=(const CDivData&) = delete;

    // Host main thread, while no break runs: prompts "Select objects to break:",
    // keeps the breakable curves on usable layers (and ids it cannot open) in
    // Selection, sets OwnerBlockId from the first kept object and reports the
    // layers that made it leave objects out. Returns ResultOk.
    int SelectObjects();

    // Engine thread: one break run over Selection (which it consumes). Returns
    // ResultOk in every case, also after a cancel.
    int BreakAll();

    // Breaks one coplanar group lying on the world XY plane: appends its pieces
    // to output and every curve that was split to eraseList. Throws
    // BreakAbortCode (an int) when a checkpoint finds AbortRequested set.
    int BreakGroup(const GroupList& group, OutputList& output, EraseQueue& eraseList);

    // The group's average segment length (sampling step before the divisor).
    int AverageSegmentLength(const GroupList& group, double& average);
    // The same, also giving each member's length, in group order.
    int AverageSegmentLength(const GroupList& group, double& average, std::vector<double>& lengths);
    // One sampling record per member, in group order, appended to records.
    int BuildSampledCurves(const GroupList& group, SampledCurveList& records);

    // The latest engine thread of this command run (owned); null before the
    // first break. The break worker joins it.
    boost::thread* EngineThread;
    // Raised by the dialog's break worker before the engine starts, lowered by
    // the engine thread as its last step; drives the logo animation.
    std::atomic<bool> InProgress;
    // The accepted selection, in selection order; consumed by a break run.
    std::deque<AcDbObjectId> Selection;
    // Members of the group being broken, and its sampling divisor
    // pow(GroupSize, 0.1) + 6.0.
    Adesk::Int32 GroupSize;
    double SampleDivisor;
    // The copies of the run under way; exists only while a run is under way.
    std::unique_ptr<CopyMap> Copies;
    // The block that receives the pieces: the owner of the first kept object.
    AcDbObjectId OwnerBlockId;
    // Curves split in this run, in the order BreakGroup split them.
    EraseQueue EraseList;
    // Counts of the latest run (read-only for others; reset by BreakAll).
    CBreakStatistics Statistics;
};

// The engine state of the command run in progress.
extern CDivData* CurrentDivData;
// Set by the dialog's cancel; read by the engine's checkpoints and the
// dialog's threads. A single byte, safe for concurrent access.
extern std::atomic<bool> AbortRequested;

// Starts the engine thread on CurrentDivData and stores it in its
// EngineThread (releasing the one of an earlier, joined break). Returns
// ResultOk. Throws what the thread library throws when no thread can be made
// (boost::thread_resource_error); EngineThread is then left as it was.
int StartEngineThread();
// Fault injection for tests: the next count calls of StartEngineThread throw
// boost::thread_resource_error, as when the system makes no more threads.
void RefuseEngineThreadStarts(int count);
// The engine thread's body: BreakAll, a 300 ms pause, then InProgress := false.
void EngineThreadProc(CDivData* data);

// The pending list of a run: every arc and circle (exact classes) in
// descending id order, then every other copy in ascending id order.
PendingList BuildPendingList(const CopyMap& copies);

// The engine state, the engine thread and the break driver CDivData::BreakAll,
// which takes one selection through every stage of a break:
//   copies -> pending list -> per coplanar group: align, break, align back,
//   append -> erase the split sources -> delete every copy.
//
// The driver shows no notice and tests no stage's result: each stage reports
// its own failures and lets the run go on. A cancel arrives as BreakAbortCode
// from a checkpoint of BreakGroup and ends the run without erasing anything.
#include "engine/div_data.h"

#include <set>

#include <boost/chrono.hpp>

#include "engine/entity_copies.h"
#include "engine/planar_groups.h"
#include "engine/write_back.h"
#include "host/db_curves.h"

CDivData* CurrentDivData = nullptr;
std::atomic<bool> AbortRequested{false};

CDivData::CDivData() : EngineThread(nullptr), InProgress(false)
{
    OwnerBlockId = AcDbObjectId::kNull;
    CurrentDivData = this;
    AbortRequested = false;
}

CDivData::~CDivData()
{
    // The break worker has joined the engine thread by now; joining here as
    // well keeps a forgotten wait from leaving a thread on a dead state.
    if (EngineThread && EngineThread->joinable())
        EngineThread->join();
    delete EngineThread;
}

namespace {
std::atomic<int> RefusedThreadStarts{0};
} // namespace

void RefuseEngineThreadStarts(int count) { RefusedThreadStarts = count; }

int StartEngineThread()
{
    CDivData* data = CurrentDivData;
    for (int left = RefusedThreadStarts; left > 0;) {
        if (RefusedThreadStarts.compare_exchange_weak(left, left - 1))
            throw boost::thread_resource_error();
    }
    auto* thread = new boost::thread(EngineThreadProc, data);
    // The thread of an earlier break of this command run has been joined.
    delete data->EngineThread;
    data->EngineThread = thread;
    return ResultOk;
}

void EngineThreadProc(CDivData* data)
{
    try {
        data->BreakAll();
    } catch (...) {
        // BreakAll catches everything of its own; nothing may leave a thread.
    }
    boost::this_thread::sleep_for(boost::chrono::milliseconds(300));
    data->InProgress = false;
}

// Arcs and circles go to the front as they come, so the one with the greatest
// id ends at the very front and seeds the first group.
PendingList BuildPendingList(const CopyMap& copies)
{
    PendingList pending;
    for (const auto& entry : copies) {
        const AcRxClass* cls = entry.second->isA();
        if (cls == AcDbArc::desc() || cls == AcDbCircle::desc())
            pending.push_front(MakeCopyRef(entry));
        else
            pending.push_back(MakeCopyRef(entry));
    }
    return pending;
}

namespace {

// The first entry of copies whose id is not below id, looked for in a few
// steps from `from` when id lies just beyond it, else from the map's root.
CopyMap::iterator FindFrom(CopyMap& copies, CopyMap::iterator from, const AcDbObjectId& id)
{
    constexpr int kSteps = 8;
    const ObjectIdLess less;
    if (from == copies.end() || less(id, from->first))
        return copies.lower_bound(id);
    for (int k = 0; k < kSteps && from != copies.end(); ++k, ++from)
        if (!less(from->first, id))
            return from;
    return copies.lower_bound(id);
}

} // namespace

int CDivData::BreakAll()
{
    Statistics = CBreakStatistics();
    Copies = std::make_unique<CopyMap>();
    CopySelection(Selection, *Copies);
    Statistics.Copies = static_cast<int>(Copies->size());
    PendingList pending = BuildPendingList(*Copies);
    GroupList group;
    OutputList output;
    AcGePlane plane;
    // Sources one of whose pieces did not reach the drawing. Erasing such a
    // source would lose the stretch of curve that the missing piece covers,
    // so it stays (beside the pieces that were appended).
    std::set<AcDbObjectId, ObjectIdLess> incomplete;

    try {
        while (!pending.empty()) {
            TakeCoplanarGroup(pending, group, plane, CoplanarTolerance);
            if (!group.empty())
                ++Statistics.Groups;
            // One matrix each way per group, not one per curve.
            const AcGeMatrix3d toXY = ToXYPlaneMatrix(plane);
            for (const CopyRef& entry : group)
                AlignToXYPlane(entry.Copy, toXY);
            BreakGroup(group, output, EraseList);
            // The way back is made under a catch-all, piece by piece when the
            // group's matrix cannot be made, so that each piece gets its notice.
            AcGeMatrix3d fromXY;
            bool haveFromXY = true;
            try {
                fromXY = FromXYPlaneMatrix(plane);
            } catch (...) {
                haveFromXY = false;
            }
            for (CPiece& piece : output) {
                if (haveFromXY)
                    AlignFromXYPlane(piece.Entity.get(), fromXY);
                else
                    AlignFromXYPlane(piece.Entity.get(), plane);
            }
            for (CPiece& piece : output) {
                const AcDbObjectId id = AppendToBlock(OwnerBlockId, piece.Entity.release());
                if (id.isNull())
                    incomplete.insert(piece.SourceId);
            }
            output.clear();
            group.clear();
        }

        // Each group's curves come in ascending id order, so a copy is
        // looked for a few steps on from the last one found before the map
        // is searched from its root.
        auto next = Copies->begin();
        while (!EraseList.empty()) {
            const AcDbObjectId id = EraseList.front().SourceId;
            if (incomplete.count(id) == 0)
                EraseOriginal(id);
            next = FindFrom(*Copies, next, id);
            if (next != Copies->end() && c5ObjIdIsEqualTo(next->first, id))
                next = Copies->erase(next);
            EraseList.pop_front();
        }
    } catch (...) {
        // BreakAbortCode (the only int thrown into the driver), or memory
        // running out: the run is abandoned in the same way. The pieces of
        // the group under way are deleted unappended, nothing is erased, and
        // the groups appended before stay beside their uncut sources.
        pending.clear();
        EraseList.clear();
        group.clear();
        output.clear();
    }
    Copies.reset();
    return ResultOk;
}

// The break job of corvane-run. What it counts comes from the drawing before
// and after (pieces appended, sources erased) and from the engine's own
// statistics of the run (copies, groups), which the drawing cannot show.
#include "break_job.h"

#include <chrono>
#include <map>

#include "engine/div_data.h"
#include "host/db_symbols.h"
#include "host/test_host.h"
#include "shell/text_table.h"

namespace {

// Every entity of every block, with whether it is erased.
std::map<AcDbObjectId, bool> EntitySnapshot(const AcDbDatabase& db)
{
    std::map<AcDbObjectId, bool> entities;
    for (const AcDbObjectId blockId : db.blockIds()) {
        AcDbBlockTableRecord* block = nullptr;
        if (acdbOpenObject(block, blockId, AcDb::kForRead) != Acad::eOk)
            continue;
        for (const AcDbObjectId id : block->entityIds())
            entities[id] = id.isErased();
        block->close();
    }
    return entities;
}

} // namespace

BreakReport RunBreakJob(AcDbDatabase& db, const std::vector<AcDbObjectId>& picks)
{
    BreakReport report;
    TestHost::reset();
    const std::map<AcDbObjectId, bool> before = EntitySnapshot(db);
    report.firstNewHandle = db.nextHandle();
    {
        CTextTable texts;
        CDivData data;
        TestHost::pickObjects(picks);
        data.SelectObjects();
        report.selected = static_cast<int>(data.Selection.size());

        // The dialog's break worker: raise InProgress, start the engine, wait.
        const auto start = std::chrono::steady_clock::now();
        data.InProgress = true;
        StartEngineThread();
        CurrentDivData->EngineThread->join();
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report.copies = data.Statistics.Copies;
        report.groups = data.Statistics.Groups;
    }
    for (const auto& [id, erased] : EntitySnapshot(db)) {
        const auto old = before.find(id);
        if (old == before.end()) {
            if (!erased)
                ++report.piecesAppended;
        } else if (erased && !old->second) {
            ++report.sourcesErased;
        }
    }
    report.commandLine = TestHost::commandLine();
    report.notices = TestHost::messageBoxTexts();
    report.violations = TestHost::violations();
    return report;
}

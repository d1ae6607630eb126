// One break of the CORVANE command on the working database, run the way the
// command and its dialog run it, with a scripted user: the text table and the
// engine state are made, "SELECT" picks the given entities at the prompt, and
// "BREAK IT ALL" raises InProgress, starts the engine thread and waits for it.
//
// Not here: the dialog (nothing is shown; notices are answered at once by the
// test host) and the start line with the module's version.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/db.h"

struct BreakReport {
    int selected = 0;       // curves the selection kept
    int copies = 0;         // in-memory copies the engine made
    int groups = 0;         // coplanar groups it broke
    int piecesAppended = 0; // new entities in the drawing
    int sourcesErased = 0;  // entities erased by the break
    double seconds = 0.0;   // from the engine thread's start to its end
    // Every entity with a handle from this one up was made by the break.
    std::uint64_t firstNewHandle = 0;
    std::wstring commandLine;
    std::vector<std::wstring> notices;
    std::vector<std::wstring> violations;
};

// Runs the break on db, which must be the working database (the test host's
// state is reset first: faults, logs and scripted answers). Host main thread.
BreakReport RunBreakJob(AcDbDatabase& db, const std::vector<AcDbObjectId>& picks);

// Counts of one break run that only the engine knows (the drawing shows the
// pieces appended and the curves erased, not the copies or the groups); read
// by the command-line host program and by tests.
//
// Thread: written by the engine thread during CDivData::BreakAll, which
// resets them at its start; read only after the engine thread has been joined.
#pragma once

struct CBreakStatistics {
    // In-memory copies made from the selection.
    int Copies = 0;
    // Coplanar groups taken and broken (a group of one curve included).
    int Groups = 0;
};

// The body of the command CORVANE (and _CORVANE): runs one use of the command
// on the host's main thread. Registered by RegisterCommands (module_entry.h).
//
// Owns, for the length of one run, the text table, the engine state and the
// dialog object, made in that order and freed in the reverse order; nothing
// of a run carries over into the next. Returns only after the dialog has
// closed for the last time and every thread of the dialog and the engine
// has ended.
#pragma once

// The dialog's end code that asks for a selection on the command line.
constexpr int IDSELECT = 77;

void BreakCommand();

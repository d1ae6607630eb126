// The body of the command CORVANE (and _CORVANE): runs one use of the command
// on the host's main thread. Registered by RegisterCommands (module_entry.h).
#pragma once

void BreakCommand();

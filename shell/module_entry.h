// The module's frame: what runs when the host process loads and unloads the
// module, the entry point through which the host drives it, and the
// registration of the one command, CORVANE (global name _CORVANE, group
// VOHR_CORVANE, modal), whose body is BreakCommand (break_command.h).
//
// Everything here runs on the host's main thread. ModuleInstance is set when
// the module is loaded and stays valid for the module's life; GDI+ runs from
// the host's initialisation message to its unload message, so it runs
// whenever the command can run and the dialog exists.
//
// Not here: the command body, the text table and the notices.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "host/rx.h"

// The module's own instance: its resources (dialog template, images,
// version) and the command's resource handle. Null until the module is loaded.
extern HINSTANCE ModuleInstance;
// The token of the running GDI+; 0 while GDI+ is not running.
extern ULONG_PTR GdiplusToken;

// Registers CORVANE with the host's command stack; nothing when the registry
// has no command stack (or something else under its name).
void RegisterCommands();
// Removes the whole command group VOHR_CORVANE; the same look-up as above.
void UnregisterCommands();

// The host's entry point. Message 1 (initialisation): lets the host unload
// the module later, declares it MDI-aware, starts COM, the common controls
// and GDI+, and registers the command. Message 2 (unload): removes the
// command group and stops what message 1 started. Every message, handled or
// not, is answered with 0 (AcRx::kRetOK).
extern "C" __declspec(dllexport) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* appPacket);

// The host interface release this module was built against (17, 18 or 19).
extern "C" __declspec(dllexport) int acrxGetApiVersion();

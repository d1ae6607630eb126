// The control tests' shared setting: GDI+ runs for the whole program, and
// OwnerWindow() is a visible top-level window that owns the test dialogs.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

HWND& OwnerWindow();

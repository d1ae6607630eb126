// The host's editor: selection sets picked on the command line, command-line
// output and the main window.
#pragma once

#include "host/db.h"

// A selection set or an entity name, as the editor's C interface passes them.
typedef Adesk::LongPtr ads_name[2];
struct resbuf;

// Results of the editor's C interface.
constexpr int RTNONE = 5000;
constexpr int RTNORM = 5100;
constexpr int RTERROR = -5001;
constexpr int RTCAN = -5002;
constexpr int RTREJ = -5003;

// Asks the user to pick objects. With the mode ":$", pt1 points to two
// prompts (const ACHAR* [2]): the one for adding objects and the one for
// removing them. Returns RTNORM with a new set in ss, RTCAN when the user
// cancels and RTERROR when the user picked nothing (no set is made then).
// The prompt is shown on the command line, on a line of its own.
HOST_API int acedSSGet(const ACHAR* mode, const void* pt1, const void* pt2, const resbuf* filter, ads_name ss);
HOST_API int acedSSLength(const ads_name ss, Adesk::Int32* length);
HOST_API int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity);
HOST_API int acedSSFree(const ads_name ss);
HOST_API Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity);

// Prints on the command line; printf-style, where %s takes a wide string.
HOST_API int acutPrintf(const ACHAR* format, ...);

// The host's main window: the owner of the module's message boxes.
HOST_API HWND adsw_acadMainWnd();

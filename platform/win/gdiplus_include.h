// Includes GDI+ the one way that works with NOMINMAX: the GDI+ headers use
// unqualified min and max, which the Windows headers no longer define as
// macros, so the standard ones are made visible inside namespace Gdiplus.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <objidl.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus
#include <gdiplus.h>

// Basic integer types, the wide character type and the export macro of the
// test host's libraries.
//
// The test host stands in for the CAD host that loads the module: it is our
// own code, written only from what the module expects of the host. In the
// Windows builds it is a DLL (acdb17, acdb18 or acdb19) that both the host
// program and the module link against; natively it is a static library.
#pragma once

#include <cstdint>
#include <cstddef>

// The host release whose interface this build offers: 17, 18 or 19.
#ifndef CORVANE_HOST_RELEASE
#define CORVANE_HOST_RELEASE 19
#endif

#if defined(_WIN32) && defined(CORVANE_HOST_SHARED)
#  if defined(CORVANE_HOST_BUILDING)
#    define HOST_API __declspec(dllexport)
#  else
#    define HOST_API __declspec(dllimport)
#  endif
#else
#  define HOST_API
#endif

using ACHAR = wchar_t;

namespace Adesk {
using Int8 = std::int8_t;
using UInt8 = std::uint8_t;
using Int16 = std::int16_t;
using UInt16 = std::uint16_t;
using Int32 = std::int32_t;
using UInt32 = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using IntPtr = std::intptr_t;
using UIntPtr = std::uintptr_t;
using LongPtr = std::intptr_t;
using GsMarker = std::intptr_t;
using Boolean = bool;
constexpr Boolean kFalse = false;
constexpr Boolean kTrue = true;
} // namespace Adesk

// Window and module handles as the host passes them. The same declarations as
// Windows' own, so that they mix with <windows.h> in the Windows builds.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

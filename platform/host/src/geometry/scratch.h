// Scratch lists that the kernel's hot paths reuse from call to call.
//
// Natively each thread keeps its own (thread_local), so most calls allocate
// nothing. In the Windows DLL a thread_local object with a destructor makes
// the host process hang as it exits (mingw-w64 runs such destructors from the
// DLL's thread-exit callback, under the loader lock), so there each call
// makes its own lists: correct, only slower.
#pragma once

#if defined(_WIN32)
#define HOST_SCRATCH
#else
#define HOST_SCRATCH thread_local
#endif

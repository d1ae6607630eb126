// The Windows stand-in host: what the host program (win_host_main.cpp) and
// the Windows tests use to play the CAD host around one module. It loads a
// module with LoadLibrary as a real host would, sends it the host's messages
// through its exported acrxEntryPoint, keeps a main window (the owner of the
// module's message boxes), runs commands by name from the command stack and
// captures window pixels for checks and screenshots.
//
// Everything here runs on the thread that calls it, which plays the host's
// main thread. The drawing, the scripted user and the message-box closer are
// the test host's own controls (host/test_host.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "host/rx.h"

namespace WinHost {

// One module, loaded as the host loads it. Not copyable; frees the module
// when destroyed (without sending the unload message: a test that wants it
// sends it).
class LoadedModule {
public:
    using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
    using ApiVersionFunction = int (*)();

    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // LoadLibraryW; false (nothing loaded) when the file cannot be loaded.
    // A path without folders is looked for beside the running program.
    bool Load(const std::wstring& path);
    // FreeLibrary; false when nothing was loaded or the call failed.
    bool Free();

    bool IsLoaded() const { return module_ != nullptr; }
    HMODULE Handle() const { return module_; }
    bool HasEntryPoint() const { return entry_ != nullptr; }
    // What the module's acrxGetApiVersion answers, or -1 without one.
    int ApiVersion() const;
    // The application packet the host passes with every message: an opaque
    // pointer that stays the same for the life of the load.
    void* AppPacket() { return &packet_; }

    // Sends one host message; returns the module's answer, or -1 when no
    // module with an entry point is loaded.
    int Send(AcRx::AppMsgCode message);

private:
    HMODULE module_ = nullptr;
    EntryPoint entry_ = nullptr;
    ApiVersionFunction apiVersion_ = nullptr;
    int packet_ = 0;
};

// The host's main window: visible, titled "Corvane Test Host", registered
// with the test host as the main window and with this thread as its main
// thread. Null when it cannot be made.
HWND CreateMainWindow();
void DestroyMainWindow(HWND window);

// Runs a registered command by the name the user types ("CORVANE",
// "_CORVANE"); false when there is none.
bool RunCommand(const std::wstring& typedName);

// Processes the messages waiting for this thread's windows.
void PumpMessages();

// Pixels as 0xAARRGGBB, row by row from the top.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
    bool Empty() const { return argb.empty(); }
};

// What the screen shows of the window (frame included), after it has painted.
Pixels CaptureWindow(HWND window);
// What the screen shows of the window's client area.
Pixels CaptureClient(HWND window);
// The pixels of a 32-bit bitmap selected into a memory context, or any
// device context's area (x, y, w, h).
Pixels CaptureDC(HDC dc, int x, int y, int width, int height);
// Writes a PNG file (GDI+ must be running: see GdiplusSession).
bool SavePng(const Pixels& pixels, const std::wstring& path);

// Starts GDI+ for the host program's own use and stops it at the end.
class GdiplusSession {
public:
    GdiplusSession();
    ~GdiplusSession();
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    bool Running() const { return token_ != 0; }

private:
    ULONG_PTR token_ = 0;
};

// The folder of the running program, with a trailing backslash.
std::wstring ProgramDirectory();

} // namespace WinHost

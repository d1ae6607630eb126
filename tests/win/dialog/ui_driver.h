// Playing the user on the Corvane dialog from a thread of the test: finding
// the dialog, reading its controls without sending them messages, clicking,
// reading the screen under it, and running a command with a time bound.
// Used by both dialog test programs; nothing here knows the dialog object.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace dlgtest {

using namespace std::chrono_literals;

inline const wchar_t* const kTitle = L"Corvane (v.2.0.0.18)";

// Polls cond every 5 ms until it holds or the time is up; true when it held.
bool PollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s);

// The text of a window, read without sending it a message.
std::wstring TextOf(HWND window);
std::wstring ItemText(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);

// The open Corvane dialog of this process with the title, or null; other
// than notThis.
HWND FindDialog(HWND notThis = nullptr, const wchar_t* title = kTitle);
// Clicks a dialog button as a user would (BM_CLICK posted to it).
void Click(HWND dialog, int id);

// A copy of the screen under the dialog's client area, as 0xRRGGBB values.
struct Capture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels; // GDI COLORREF: 0x00BBGGRR
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Capture CaptureClient(HWND dialog);
// The header of a top-down 32-bit DIB of w x h pixels.
BITMAPINFO TopDownDib(int w, int h);
// Saves the dialog's window (title bar included) as a PNG file.
bool SaveWindowPng(HWND dialog, const std::wstring& path);

// True when each channel of a is within tolerance of b.
bool Near(COLORREF a, COLORREF b, int tolerance = 2);
std::string Hex(COLORREF c);

// One run of a command: the driver runs on its own thread while this thread
// runs the command (run); returns when both have ended, after closing a
// dialog (with the title) that a failed driver left open. A run that does not end within the
// limit ends the process with exit code 3. run's result is returned.
bool RunWithDriver(const std::function<bool()>& run, const std::function<void()>& driver,
                   std::chrono::seconds limit = 60s, const wchar_t* title = kTitle);

// Ends the process with exit code 3 (and a line on stderr) unless it is
// destroyed within the limit: the time bound of a test that might hang.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

// Control ids of the dialog, as the user sees them.
inline constexpr int kSelect = 1000, kBreakItAll = 1002, kCount = 1003, kClose = 1005, kStatus = 1006,
                     kStatusCaption = 1007;

} // namespace dlgtest

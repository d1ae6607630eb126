// The stand-in host for the dialog's tests: this program plays the host
// process (its own main window on the main thread, the module's code and
// resources linked in, comctl32 v6 activated from the module's manifest,
// GDI+ running, CORVANE registered with the test host's command stack) and a
// driver thread plays the user on the dialog through window messages, while
// the main thread runs the command as the host would.
//
// Every wait of the driver polls for a state with a time bound; a run that
// hangs is ended by a watchdog with a failure exit code.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "dialog/main_dialog.h"
#include "host/host.h"
#include "host/test_host.h"

namespace dlgtest {

using namespace std::chrono_literals;

inline const wchar_t* const kTitle = L"Corvane (v.2.0.0.18)";

// Polls cond every 5 ms until it holds or the time is up; true when it held.
bool PollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit = 10s);

// The text of a window, read without sending it a message.
std::wstring TextOf(HWND window);
std::wstring ItemText(HWND dialog, int id);
bool ItemEnabled(HWND dialog, int id);

// The open Corvane dialog of this process, or null; other than `not`.
HWND FindDialog(HWND notThis = nullptr);
// Waits for a Corvane dialog (other than notThis) to be open and painted.
HWND WaitForDialog(HWND notThis = nullptr);
// The dialog object behind an open dialog window.
CMainDlg* DialogObject(HWND dialog);
// Clicks a dialog button as a user would (BM_CLICK posted to it).
void Click(HWND dialog, int id);

// A copy of the screen under the dialog's client area, as 0xRRGGBB values.
struct Capture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels; // GDI COLORREF: 0x00BBGGRR
    COLORREF at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Capture CaptureClient(HWND dialog);
// Saves the dialog's window (title bar included) as a PNG file.
bool SaveWindowPng(HWND dialog, const std::wstring& path);

// True when each channel of a is within tolerance of b.
bool Near(COLORREF a, COLORREF b, int tolerance = 2);
std::string Hex(COLORREF c);

// One run of the command: the driver runs on its own thread while this
// thread runs CORVANE; returns when both have ended. A run that does not end
// within the limit ends the process with exit code 3.
void RunCommandWith(const std::function<void()>& driver, std::chrono::seconds limit = 60s);

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AcDbObjectId AddLine(double x0, double y0, double x1, double y1, double z = 0.0);
    // Ids of model space's entities that are not erased, in append order.
    std::vector<AcDbObjectId> LiveIds() const;

    std::unique_ptr<AcDbDatabase> db_;
};

// The host's main window (made once, on the main thread).
HWND HostMainWindow();

} // namespace dlgtest

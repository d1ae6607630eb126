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
#include "ui_driver.h"

namespace dlgtest {

// Waits for a Corvane dialog (other than notThis) to be open and painted.
HWND WaitForDialog(HWND notThis = nullptr, const wchar_t* title = kTitle);
// WaitForDialog, then the cursor moved away from the logo and a poll until
// the whole picture is on the screen (dialog_picture.h) with the plain first
// frame; null, with a failure recorded, when it does not come.
HWND WaitForPaintedDialog();
// The dialog object behind an open dialog window.
CMainDlg* DialogObject(HWND dialog);
// RunWithDriver with CORVANE run through the test host's command stack.
void RunCommandWith(const std::function<void()>& driver, std::chrono::seconds limit = 60s,
                    const wchar_t* title = kTitle);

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

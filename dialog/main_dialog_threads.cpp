// The dialog's three threads (main_dialog.h): the hover poll, the break
// worker and the logo animation, and RedrawLogo, which the hover poll uses.
//
// The threads share only atomic flags with the host's main thread
// (AbortRequested, InProgress, Closing, Hover, LogoDirty). The logo is drawn
// from the hover poll and the animation, never from the main thread; DrawLogo
// takes LogoLock, so the two never draw at once. The worker's three control
// updates are messages sent to the main thread; the main thread serves them
// even while it waits for the worker (ui_thread_wait.h).
#include "dialog/main_dialog.h"

#include <boost/chrono/duration.hpp>

#include "engine/div_data.h"
#include "shell/notice.h"
#include "shell/text_table.h"

namespace {

void SleepMs(int ms) { boost::this_thread::sleep_for(boost::chrono::milliseconds(ms)); }

bool BreakInProgress() { return CurrentDivData != nullptr && CurrentDivData->InProgress; }

} // namespace

RECT CMainDlg::BandRect() const
{
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    rc.top = rc.bottom - BandHeight;
    return rc;
}

void CMainDlg::RedrawLogo() { DrawLogo(BandRect()); }

void HoverThreadProc(CMainDlg* dialog)
{
    try {
        for (;;) {
            if (dialog->Closing || AbortRequested)
                return;
            POINT origin{0, 0};
            ::ClientToScreen(dialog->m_hWnd, &origin);
            RECT logo = dialog->LogoRect;
            ::OffsetRect(&logo, origin.x, origin.y);
            POINT cursor{};
            ::GetCursorPos(&cursor);

            // Taken before the redraw: an erase that comes while the logo is
            // being drawn sets the flag again and gets its own redraw.
            if (dialog->LogoDirty.exchange(false)) {
                if (!BreakInProgress())
                    dialog->RedrawLogo();
            } else {
                const bool inside = ::PtInRect(&logo, cursor) != FALSE;
                if (inside != dialog->Hover) {
                    dialog->Hover = inside;
                    if (!BreakInProgress())
                        dialog->RedrawLogo();
                }
            }
            SleepMs(50);
        }
    } catch (...) {
        // A hover poll that fails leaves the logo as it is.
    }
}

void AnimationThreadProc(CMainDlg* dialog)
{
    try {
        const RECT band = dialog->BandRect();
        for (;;) {
            if (AbortRequested)
                return;
            if (dialog->CurrentFrame >= dialog->Frames.size())
                dialog->CurrentFrame = 0;
            // A frame that did not load keeps the picture of the previous one.
            if (Gdiplus::Bitmap* bitmap = dialog->Frames[dialog->CurrentFrame]->OwnedBitmap)
                dialog->CurrentFrameBitmap = bitmap;
            dialog->DrawLogo(band);
            ++dialog->CurrentFrame;
            if (!BreakInProgress()) {
                SleepMs(100);
                return;
            }
            SleepMs(25);
        }
    } catch (...) {
        // The animation stops; the break goes on.
    }
}

namespace {

// The text of the notice when a break cannot start.
const wchar_t* const BreakNotStartedNotice = L"Error #TH01: the break could not be started.";

void JoinAnimation(CMainDlg* dialog)
{
    if (dialog->AnimationThread == nullptr)
        return;
    dialog->AnimationThread->join();
    delete dialog->AnimationThread;
    dialog->AnimationThread = nullptr;
}

// Raises InProgress and starts the animation and the engine. When a thread
// cannot be made (the thread library throws), nothing has touched the drawing
// and no engine will lower the flag: it is lowered here, the animation (if it
// started) is stopped by that and joined, and the result is false.
bool StartBreakThreads(CMainDlg* dialog, CDivData* data)
{
    // Raised before the animation and the engine start, so the animation
    // cannot miss the engine's lowering of it.
    data->InProgress = true;
    try {
        dialog->AnimationThread = new boost::thread(AnimationThreadProc, dialog);
        StartEngineThread();
        return true;
    } catch (...) {
        data->InProgress = false;
        JoinAnimation(dialog);
        return false;
    }
}

// After a break that could not start: the selection is still there, so the
// dialog is as it was before "BREAK IT ALL" (sent to the main thread, like
// the updates at the end of a break). Nothing when the user closes the
// dialog meanwhile.
void ShowBreakNotStarted(CMainDlg* dialog, const CDivData* data)
{
    ShowNotice(BreakNotStartedNotice);
    if (AbortRequested)
        return;
    dialog->StatusLabel.SetWindowText(GetText(TextReady).c_str());
    dialog->BreakButton.EnableWindow(data->Selection.empty() ? FALSE : TRUE);
    dialog->SelectButton.EnableWindow(TRUE);
}

} // namespace

void BreakWorkerProc(CMainDlg* dialog)
{
    try {
        CDivData* data = CurrentDivData;
        if (!StartBreakThreads(dialog, data)) {
            ShowBreakNotStarted(dialog, data);
            return;
        }
        if (data->EngineThread != nullptr)
            data->EngineThread->join();
        JoinAnimation(dialog);

        if (!AbortRequested) {
            // Sent to the main thread, which serves them even while it waits
            // for this worker. The texts go before "SELECT" is enabled: once
            // it is, the user may close and reopen the dialog, and the labels
            // would then be the new window's. "BREAK IT ALL" stays disabled:
            // the selection has been used up.
            dialog->CountLabel.SetWindowText(GetText(TextNoSelection).c_str());
            dialog->StatusLabel.SetWindowText(GetText(TextNotSelected).c_str());
            dialog->SelectButton.EnableWindow(TRUE);
        }
    } catch (...) {
        // Nothing may leave a thread; the dialog stays usable through "CLOSE".
    }
}

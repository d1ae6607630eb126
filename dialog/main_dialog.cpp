// CMainDlg (main_dialog.h): construction, destruction and the handlers of
// its commands, mouse messages, close request and destruction.
//
// Not here: the layout and painting (main_dialog_paint.cpp), the thread
// bodies (main_dialog_threads.cpp).
#include "dialog/main_dialog.h"

#include "dialog/product_page.h"
#include "dialog/ui_thread_wait.h"
#include "engine/div_data.h"
#include "shell/break_command.h"
#include "shell/module_entry.h"
#include "shell/text_table.h"

namespace {

HFONT MakeTahoma(int height, int weight)
{
    return ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

void SetHandCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_HAND)); }

} // namespace

CMainDlg::CMainDlg()
{
    for (UINT id = FirstLogoFrameId; id <= LastLogoFrameId; ++id) {
        auto frame = std::make_unique<GResource>();
        frame->Load(id, ModuleInstance); // a frame that does not load has no bitmap
        Frames.push_back(std::move(frame));
    }
    // The first frame that has a bitmap: a missing frame is never measured
    // or drawn (CurrentFrame still starts at the first position).
    CurrentFrame = 0;
    for (const auto& frame : Frames) {
        if (frame->OwnedBitmap != nullptr) {
            CurrentFrameBitmap = frame->OwnedBitmap;
            break;
        }
    }
    SkinImage = std::make_unique<GResource>();
    SkinImage->Load(SkinImageId, ModuleInstance);
    FillBrush.reset(::CreateSolidBrush(RGB(220, 231, 231)));
    StatusFont.reset(MakeTahoma(16, 400));
    CaptionFont.reset(MakeTahoma(16, 700));
    CountFont.reset(MakeTahoma(22, 400));
}

CMainDlg::~CMainDlg()
{
    // The cancel path has stopped and joined every thread. A run that ended
    // otherwise (the dialog could not be opened again after "SELECT") may
    // leave the worker of a finished break returning, and none of them may
    // outlive the object it works on. Each is told to stop first (a hover
    // poll ends only on Closing or AbortRequested, a worker once the engine
    // has stopped), then joined as the handlers do: serving the messages
    // that it sends to this thread meanwhile.
    Closing = true;
    if (BreakWorker != nullptr)
        AbortRequested = true;
    JoinAndFree(HoverThread);
    JoinAndFree(BreakWorker);
    // The images before GDI+ objects that might refer to them; the GDI
    // handles and the embedded controls go with their owners.
    CurrentFrameBitmap = nullptr;
    Frames.clear();
    SkinImage.reset();
}

void CMainDlg::JoinAndFree(boost::thread*& thread)
{
    if (thread == nullptr)
        return;
    WaitingForThread = true;
    JoinServingSentMessages(*thread);
    WaitingForThread = false;
    delete thread;
    thread = nullptr;
}

LRESULT CMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    LogoBackground.reset();
    BandBitmap.reset();
    ButtonFont.reset();
    bHandled = FALSE;
    return 0;
}

LRESULT CMainDlg::OnClose(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // The dialog manager turns the close request into IDCANCEL.
    bHandled = FALSE;
    return 0;
}

LRESULT CMainDlg::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&)
{
    if (Hover)
        SetHandCursor();
    return 0;
}

LRESULT CMainDlg::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    if (Hover) {
        SetHandCursor();
        LogoPressed = true;
    }
    return 0;
}

LRESULT CMainDlg::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&)
{
    if (Hover) {
        SetHandCursor();
        // A press on the logo stays remembered until a release over it,
        // wherever the button went up in between.
        if (LogoPressed) {
            LogoPressed = false;
            OpenProductPage();
        }
    }
    return 0;
}

LRESULT CMainDlg::OnMouseButton(UINT, WPARAM, LPARAM, BOOL&)
{
    if (Hover)
        SetHandCursor();
    return 0;
}

LRESULT CMainDlg::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // The wait drops the click itself (ui_thread_wait.h); taking it off the
    // queue would otherwise still activate the dialog and take the keyboard
    // from the box that the wait is for.
    if (WaitingForThread)
        return MA_NOACTIVATEANDEAT;
    bHandled = FALSE;
    return 0;
}

LRESULT CMainDlg::OnCloseButton(WORD, WORD, HWND, BOOL&)
{
    PostMessage(WM_CLOSE, 0, 0);
    return 0;
}

LRESULT CMainDlg::OnCancel(WORD, WORD, HWND, BOOL&)
{
    if (WaitingForThread)
        return 0;
    Closing = true;
    JoinAndFree(HoverThread);
    AbortRequested = true; // a running break stops at its next checkpoint
    // The worker ends after the engine thread and the animation.
    JoinAndFree(BreakWorker);
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CMainDlg::OnSelect(WORD, WORD, HWND, BOOL&)
{
    if (WaitingForThread)
        return 0;
    Closing = true;
    JoinAndFree(HoverThread);
    EndDialog(IDSELECT);
    return 0;
}

LRESULT CMainDlg::OnBreakItAll(WORD, WORD, HWND, BOOL&)
{
    if (WaitingForThread)
        return 0;
    StatusLabel.SetWindowText(GetText(TextBreaking).c_str());
    // Neither a second break nor a selection while this one runs.
    BreakButton.EnableWindow(FALSE);
    SelectButton.EnableWindow(FALSE);
    // The worker of an earlier break has done its work by now.
    JoinAndFree(BreakWorker);
    BreakWorker = new boost::thread(BreakWorkerProc, this);
    return 0;
}

// The window-template layer that stands in for ATL and WTL: message maps and
// their handled / not-handled results, default processing by the previous
// window procedure, subclassing and its undoing, the reflection of child
// notifications, modal dialogs from templates, and CenterWindow.
#include <gtest/gtest.h>

#include <vector>

#include "controls_environment.h"
#include "platform/win/win_check.h"
#include "platform/win/wtl_controls.h"
#include "test_dialog.h"

namespace {

// The three values and the range lie at WM_APP and above, which system control classes do not use,
// so a static control's own procedure answers them with 0. That 0 is how the tests tell default
// processing from a handler, whose answers are nonzero.
constexpr UINT kHandled = WM_APP + 1;
constexpr UINT kDeclinedThenTaken = WM_APP + 2;
constexpr UINT kRangeFirst = WM_APP + 10, kRangeLast = WM_APP + 12;

// A static control's probe: records what its map saw.
class CProbe : public ATL::CWindowImpl<CProbe, WTL::CStaticT<ATL::CWindow>> {
public:
    // Entries are tried from top to bottom, so the order matters: kDeclinedThenTaken must meet
    // OnDecline before OnSecond. WM_SETTEXT has only a declining entry, so it always ends in the
    // control's previous procedure.
    BEGIN_MSG_MAP(CProbe)
        MESSAGE_HANDLER(kHandled, OnHandled)
        MESSAGE_HANDLER(kDeclinedThenTaken, OnDecline)
        MESSAGE_HANDLER(kDeclinedThenTaken, OnSecond)
        MESSAGE_HANDLER(WM_SETTEXT, OnDecline)
        MESSAGE_RANGE_HANDLER(kRangeFirst, kRangeLast, OnRange)
        MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
        REFLECTED_NOTIFY_CODE_HANDLER(NM_CLICK, OnReflectedClick)
    END_MSG_MAP()

    std::vector<UINT> seen;
    // Written only by OnReflectedCommand. A test sets it to 0 first and finds it still 0 when
    // nothing was reflected.
    WPARAM lastWParam = 0;
    // Never reset, so it adds up over all the windows one probe has been bound to.
    int finalMessages = 0;

    void OnFinalMessage(HWND) override { ++finalMessages; }

private:
    LRESULT OnHandled(UINT m, WPARAM, LPARAM, BOOL&)
    {
        seen.push_back(m);
        return 42;
    }
    // Clearing bHandled is what declines a message. The other handlers leave it untouched, which
    // counts as handled and makes their return value the answer.
    LRESULT OnDecline(UINT m, WPARAM, LPARAM, BOOL& bHandled)
    {
        seen.push_back(m);
        bHandled = FALSE;
        return 1000; // ignored: the search goes on
    }
    LRESULT OnSecond(UINT m, WPARAM, LPARAM, BOOL&)
    {
        // The offset tells this entry from OnDecline in the log: one kDeclinedThenTaken leaves
        // WM_APP + 2 and then WM_APP + 0x102.
        seen.push_back(m + 0x100);
        return 7;
    }
    // Answers 1, 2 and 3 for the three messages of the range, and leaves seen alone.
    LRESULT OnRange(UINT m, WPARAM, LPARAM, BOOL&) { return static_cast<LRESULT>(m - kRangeFirst + 1); }
    LRESULT OnReflectedCommand(UINT, WPARAM w, LPARAM, BOOL&)
    {
        lastWParam = w;
        return 5;
    }
    LRESULT OnReflectedClick(int, LPNMHDR, BOOL&) { return 9; }
};

TEST(AtlLayerTest, MessageMapResultsAndDefaultProcessing)
{
    // The checks run inside the open dialog. A failing ASSERT leaves only the lambda, not the
    // test, so the end code is checked separately after the dialog has closed.
    const INT_PTR r = RunDialog(OwnerWindow(), [](CTestDlg& dlg) {
        HWND item = dlg.Item(CTestDlg::kLabelId);
        // Read before subclassing, since afterwards the window reports the procedure put in its
        // place.
        const auto original = ::GetWindowLongPtrW(item, GWLP_WNDPROC);
        CProbe probe;
        ASSERT_TRUE(probe.SubclassWindow(item));
        EXPECT_EQ(probe.m_hWnd, item);

        EXPECT_EQ(::SendMessageW(item, kHandled, 0, 0), 42);
        EXPECT_EQ(::SendMessageW(item, kDeclinedThenTaken, 0, 0), 7) << "a declining entry lets the next one try";
        // Two sends give three records, because the declined message passes through two handlers.
        EXPECT_EQ(probe.seen, (std::vector<UINT>{kHandled, kDeclinedThenTaken, kDeclinedThenTaken + 0x100}));
        for (UINT m = kRangeFirst; m <= kRangeLast; ++m)
            EXPECT_EQ(::SendMessageW(item, m, 0, 0), static_cast<LRESULT>(m - kRangeFirst + 1));
        // WM_APP + 13 is the first value past the range and matches no entry.
        EXPECT_EQ(::SendMessageW(item, kRangeLast + 1, 0, 0), 0) << "outside the range: default processing";

        // Declined by every entry: the static control's own procedure stores the text.
        probe.seen.clear();
        EXPECT_TRUE(::SetWindowTextW(item, L"stored"));
        // One record shows that the map saw the text message once before passing it on; the text
        // read back below shows that it also reached the control.
        EXPECT_EQ(probe.seen, (std::vector<UINT>{static_cast<UINT>(WM_SETTEXT)}));
        wchar_t text[16] = {};
        ::GetWindowTextW(item, text, 16);
        EXPECT_STREQ(text, L"stored");

        // Undone: the previous procedure is back and the probe hears nothing.
        EXPECT_EQ(probe.UnsubclassWindow(), item);
        EXPECT_EQ(probe.m_hWnd, nullptr);
        EXPECT_EQ(::GetWindowLongPtrW(item, GWLP_WNDPROC), original);
        EXPECT_EQ(::SendMessageW(item, kHandled, 0, 0), 0);
        // The single record is the WM_SETTEXT from before the undoing; the kHandled just sent has
        // added none.
        EXPECT_EQ(probe.seen.size(), 1u);

        // An object that goes away while its window lives gives the window back.
        {
            // No explicit unsubclassing here: the destructor has to do it. Otherwise the window
            // would go on sending its messages to an object that no longer exists.
            CProbe shortLived;
            ASSERT_TRUE(shortLived.SubclassWindow(item));
        }
        EXPECT_EQ(::GetWindowLongPtrW(item, GWLP_WNDPROC), original);
        EXPECT_EQ(::SendMessageW(item, kHandled, 0, 0), 0);
    });
    EXPECT_EQ(r, IDOK);
}

TEST(AtlLayerTest, WindowDestroyedUnbindsTheObjectForReuse)
{
    RunDialog(OwnerWindow(), [](CTestDlg& dlg) {
        CProbe probe;
        // The same probe serves both rounds, so the second passes only if the first window's
        // destruction fully released it. The final-message count is 1 after the first round and 2
        // after the second.
        for (int round = 0; round < 2; ++round) {
            HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, dlg, nullptr, nullptr, nullptr);
            ASSERT_NE(child, nullptr);
            ASSERT_TRUE(probe.SubclassWindow(child)) << "round " << round;
            // The refused second call must also leave the first binding intact, as the checks
            // after the destruction rely on it.
            EXPECT_FALSE(probe.SubclassWindow(child)) << "already attached";
            ::DestroyWindow(child);
            EXPECT_EQ(probe.m_hWnd, nullptr);
            EXPECT_EQ(probe.finalMessages, round + 1);
        }
    });
}

TEST(AtlLayerTest, TheDialogReflectsChildNotificationsBackToTheChild)
{
    RunDialog(OwnerWindow(), [](CTestDlg& dlg) {
        HWND item = dlg.Item(CTestDlg::kLabelId);
        CProbe probe;
        ASSERT_TRUE(probe.SubclassWindow(item));

        // The low word carries the control's id and the high word the notification code. The
        // child's handle travels in lParam, and it is what marks the command as coming from a
        // child.
        const WPARAM command = MAKEWPARAM(CTestDlg::kLabelId, STN_CLICKED);
        EXPECT_EQ(::SendMessageW(dlg, WM_COMMAND, command, reinterpret_cast<LPARAM>(item)), 5)
            << "the child's answer is the dialog's";
        EXPECT_EQ(probe.lastWParam, command);

        // The header names the child as sender, and its code is what selects OnReflectedClick,
        // whose 9 comes back through the dialog.
        NMHDR hdr{item, static_cast<UINT_PTR>(CTestDlg::kLabelId), static_cast<UINT>(NM_CLICK)};
        EXPECT_EQ(::SendMessageW(dlg, WM_NOTIFY, CTestDlg::kLabelId, reinterpret_cast<LPARAM>(&hdr)), 9);

        // A command from no child (a menu or an accelerator) is not reflected.
        probe.lastWParam = 0;
        ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(4321, 0), 0);
        // Had the command been reflected to the probe, 4321 would stand here.
        EXPECT_EQ(probe.lastWParam, 0u);
    });
}

// A dialog whose template the program does not have.
class CMissingDlg : public ATL::CDialogImpl<CMissingDlg> {
public:
    enum { IDD = 4242 };
    BEGIN_MSG_MAP(CMissingDlg)
    END_MSG_MAP()
};

TEST(AtlLayerTest, ModalRunsReturnTheEndCodeAndCanBeRepeatedOrNested)
{
    CMissingDlg missing;
    EXPECT_EQ(missing.DoModal(OwnerWindow()), -1);
    EXPECT_EQ(missing.m_hWnd, nullptr);

    // The failed run left nothing behind for the next dialog to bind to.
    CTestDlg dlg([](CTestDlg& d) { d.endCode = 77; });
    EXPECT_EQ(dlg.DoModal(OwnerWindow()), 77);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "unbound after the window is gone";

    INT_PTR inner = 0;
    // Reopens the object that has just closed, with a new action. The inner dialog is owned by the
    // outer one and runs to its end within the outer's action, so inner is already 3 when the
    // outer sets its own code to 2.
    EXPECT_EQ(dlg.Rerun(OwnerWindow(),
                        [&](CTestDlg& outer) {
                            inner = RunDialog(outer, [](CTestDlg& d) { d.endCode = 3; });
                            EXPECT_TRUE(::IsWindow(outer)) << "the outer dialog lives on";
                            outer.endCode = 2;
                        }),
              2);
    EXPECT_EQ(inner, 3);
    EXPECT_EQ(dlg.initCount, 2) << "the same object opened twice";
}

// Halving whole pixels can round, so the callers compare centres with a tolerance of one pixel. An
// owner at (40, 30) of 500 by 400 has its centre at (290, 230).
POINT CentreOf(HWND w)
{
    RECT r{};
    ::GetWindowRect(w, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST(AtlLayerTest, CenterWindowUsesAVisibleOwnerElseTheWorkArea)
{
    HWND owner = OwnerWindow();
    ::SetWindowPos(owner, nullptr, 40, 30, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    RunDialog(owner, [&](CTestDlg& dlg) {
        ASSERT_TRUE(dlg.CenterWindow());
        const POINT o = CentreOf(owner), d = CentreOf(dlg);
        EXPECT_NEAR(d.x, o.x, 1);
        EXPECT_NEAR(d.y, o.y, 1);

        MONITORINFO mi{};
        // GetMonitorInfoW fails unless the size is filled in first.
        mi.cbSize = sizeof(mi);
        ::GetMonitorInfoW(::MonitorFromWindow(dlg, MONITOR_DEFAULTTONEAREST), &mi);
        const POINT work{(mi.rcWork.left + mi.rcWork.right) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2};
        ::ShowWindow(owner, SW_HIDE);
        ASSERT_TRUE(dlg.CenterWindow());
        ::ShowWindow(owner, SW_SHOWNA);
        EXPECT_NEAR(CentreOf(dlg).x, work.x, 1) << "a hidden owner is passed over";
        EXPECT_NEAR(CentreOf(dlg).y, work.y, 1);

        // A child is centred in its parent's client area.
        ATL::CWindow item(dlg.Item(CTestDlg::kButtonId));
        ASSERT_TRUE(item.CenterWindow());
        // A client rectangle starts at (0, 0), so half its right and bottom edges is its centre.
        // The button's rectangle comes in screen coordinates and must be converted before the two
        // can be compared.
        RECT client{}, r{};
        dlg.GetClientRect(&client);
        item.GetWindowRect(&r);
        dlg.ScreenToClient(&r);
        EXPECT_NEAR((r.left + r.right) / 2, client.right / 2, 1);
        EXPECT_NEAR((r.top + r.bottom) / 2, client.bottom / 2, 1);
    });
    ::SetWindowPos(owner, nullptr, 0, 0, 640, 480, SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

namespace {

TEST(Win32CheckTest, RecordsTheFailingCallWithItsPlaceAndError)
{
    // The record is shared by the whole program, so it is emptied before the test counts entries
    // and again at the end.
    win::ClearRecordedWin32Failures();
    EXPECT_TRUE(WIN_CHECK(::GetDesktopWindow() != nullptr));
    EXPECT_TRUE(win::RecordedWin32Failures().empty()) << "a call that works leaves no record";

    // The checked call must stay on the very next line: anything put between the two makes the
    // expected line number wrong.
    const int line = __LINE__ + 1;
    EXPECT_FALSE(WIN_CHECK(::DeleteFileW(L"C:\\corvane-no-such-file.txt")));
    const auto failures = win::RecordedWin32Failures();
    ASSERT_EQ(failures.size(), 1u);
    // Expression and file are matched by a part only, since the recorded path may carry
    // directories in front of the name.
    EXPECT_NE(failures[0].expression.find("DeleteFileW"), std::string::npos);
    EXPECT_NE(failures[0].file.find("atl_layer_test.cpp"), std::string::npos);
    EXPECT_EQ(failures[0].line, line);
    EXPECT_EQ(failures[0].lastError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Only the latest failures are kept.
    for (std::size_t i = 0; i < win::kMaxRecordedFailures + 10; ++i)
        WIN_CHECK(false);
    EXPECT_EQ(win::RecordedWin32Failures().size(), win::kMaxRecordedFailures);
    win::ClearRecordedWin32Failures();
}

} // namespace

namespace {

// Custom draw dispatched by stage: T's handlers where it has them, the
// defaults elsewhere, and an unknown stage left unhandled.
class CStageProbe : public WTL::CCustomDraw<CStageProbe> {
public:
    // The three handlers return something other than CDRF_DODEFAULT, so a result that came from a
    // default cannot pass for theirs.
    DWORD OnPrePaint(int, LPNMCUSTOMDRAW) { return Record(CDDS_PREPAINT, CDRF_SKIPDEFAULT); }
    DWORD OnPreErase(int, LPNMCUSTOMDRAW) { return Record(CDDS_PREERASE, CDRF_SKIPDEFAULT); }
    DWORD OnItemPrePaint(int, LPNMCUSTOMDRAW) { return Record(CDDS_ITEMPREPAINT, CDRF_NOTIFYSUBITEMDRAW); }
    std::vector<DWORD> called;

private:
    DWORD Record(DWORD stage, DWORD result)
    {
        called.push_back(stage);
        return result;
    }
};

// One row of the dispatch table. When handled is FALSE the result column is not compared;
// probeCalled says whether the stage belongs to one of CStageProbe's own handlers.
struct StageCase {
    DWORD stage;
    LRESULT result;
    BOOL handled;
    bool probeCalled;
};

TEST(CustomDrawTest, DispatchesByDrawingStage)
{
    // The sub-item row shows that a stage is compared as a whole: with CDDS_SUBITEM added,
    // CDDS_ITEMPREPAINT no longer reaches OnItemPrePaint and gets the default.
    const StageCase cases[] = {
        {CDDS_PREPAINT, CDRF_SKIPDEFAULT, TRUE, true},
        {CDDS_PREERASE, CDRF_SKIPDEFAULT, TRUE, true},
        {CDDS_ITEMPREPAINT, CDRF_NOTIFYSUBITEMDRAW, TRUE, true},
        {CDDS_POSTPAINT, CDRF_DODEFAULT, TRUE, false},
        {CDDS_POSTERASE, CDRF_DODEFAULT, TRUE, false},
        {CDDS_ITEMPOSTPAINT, CDRF_DODEFAULT, TRUE, false},
        {CDDS_ITEMPREERASE, CDRF_DODEFAULT, TRUE, false},
        {CDDS_ITEMPOSTERASE, CDRF_DODEFAULT, TRUE, false},
        {CDDS_ITEMPREPAINT | CDDS_SUBITEM, CDRF_DODEFAULT, TRUE, false},
        {0x00000077, 0, FALSE, false},
    };
    for (const StageCase& c : cases) {
        for (UINT message : {static_cast<UINT>(WM_NOTIFY), static_cast<UINT>(OCM_NOTIFY)}) {
            // A new probe for each dispatch keeps the expected number of calls at 1 or 0.
            CStageProbe probe;
            NMCUSTOMDRAW cd{};
            cd.hdr.code = NM_CUSTOMDRAW;
            cd.dwDrawStage = c.stage;
            // No row expects -1, so a handled stage that leaves the result unset fails the
            // comparison.
            LRESULT result = -1;
            // Map 0 takes the parent's WM_NOTIFY, map 1 the reflected OCM_NOTIFY.
            const DWORD map = message == WM_NOTIFY ? 0 : 1;
            // The map is called directly, without a window or a sent message, so that the map
            // number can be chosen.
            const BOOL handled =
                probe.ProcessWindowMessage(nullptr, message, 5, reinterpret_cast<LPARAM>(&cd), result, map);
            EXPECT_EQ(handled, c.handled) << "stage " << std::hex << c.stage;
            if (c.handled) {
                EXPECT_EQ(result, c.result) << "stage " << std::hex << c.stage;
            }
            EXPECT_EQ(probe.called.size(), c.probeCalled ? 1u : 0u) << "stage " << std::hex << c.stage;

            // The other map does not take the message at all.
            CStageProbe other;
            // 1 - map swaps the two maps: WM_NOTIFY is offered to map 1 and OCM_NOTIFY to map 0.
            EXPECT_FALSE(other.ProcessWindowMessage(nullptr, message, 5, reinterpret_cast<LPARAM>(&cd), result,
                                                    1 - map));
        }
    }
}

} // namespace

// The pace of the dialog's threads, as bounds that hold with room to spare on
// a loaded machine and fail when a pause is several times too short or too
// long: the animation's pause between frames (25 ms), its last pause after
// the engine has lowered InProgress (100 ms), and the hover poll's pause
// between passes (50 ms).
//
// The test thread watches the shared state every millisecond or so: the
// frame position that the animation advances after each frame, and the
// Hover flag that the hover poll writes. Nothing here measures how fast the
// dialog works, only how long it waits.
#include "dialog_harness.h"

#include <numeric>

#include "engine/div_data.h"

namespace dlgtest {
namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class DialogPace : public DialogTest {};

TEST_F(DialogPace, TheAnimationPausesBetweenFramesAndAfterItsLastOne)
{
    // A grid slowed down so that the break lasts about a second.
    std::vector<AcDbObjectId> picks;
    for (int i = 0; i < 4; ++i) {
        picks.push_back(AddLine(-5, 10.0 * i, 40, 10.0 * i));
        picks.push_back(AddLine(10.0 * i, -5, 10.0 * i, 40));
    }
    std::vector<Clock::time_point> frames; // while InProgress was raised
    Clock::time_point lastFrame{}, ended{};
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        TestHost::pickObjects(picks);
        Click(d, IDC_SELECT);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
        d = WaitForDialog(d);
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);
        TestHost::setCurveOperationDelay(std::chrono::microseconds(3000));
        std::size_t frame = dlg->CurrentFrame;
        Click(d, IDC_BREAK_IT_ALL);
        const Clock::time_point limit = Clock::now() + 60s;
        for (;;) {
            const Clock::time_point now = Clock::now();
            const bool inProgress = CurrentDivData->InProgress;
            if (dlg->CurrentFrame != frame) {
                frame = dlg->CurrentFrame;
                lastFrame = now;
                if (inProgress)
                    frames.push_back(now);
            }
            // The worker sets the end texts once the animation has ended.
            if (ItemText(d, IDC_COUNT) == L"No selection" && ItemEnabled(d, IDC_SELECT)) {
                ended = now;
                break;
            }
            ASSERT_LT(now, limit) << "the break did not end";
            std::this_thread::sleep_for(1ms);
        }
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    TestHost::setCurveOperationDelay(std::chrono::microseconds(0));

    ASSERT_GE(frames.size(), 12u) << "too few frames to measure";
    // A frame every 25 ms plus the drawing: about 26 ms apart.
    const double between = Ms(frames.back() - frames.front()) / static_cast<double>(frames.size() - 1);
    EXPECT_GE(between, 20.0) << "frames " << between << " ms apart: the pause between them is too short";
    EXPECT_LE(between, 75.0) << "frames " << between << " ms apart: the pause between them is too long";
    // After the last frame the animation waits 100 ms before it ends and the
    // worker shows the end texts.
    const double last = Ms(ended - lastFrame);
    EXPECT_GE(last, 85.0) << "the end texts came " << last << " ms after the last frame: the last pause is too short";
    EXPECT_LE(last, 300.0) << "the end texts came " << last << " ms after the last frame: the last pause is too long";
}

TEST_F(DialogPace, TheHoverPollLooksAtTheCursorEvery50ms)
{
    // The cursor is moved across the logo's edge whenever Hover has caught up
    // with it, so that every pass of the poll finds it on the other side and
    // flips Hover: the flips come one pass apart.
    std::vector<Clock::time_point> flips;
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);
        POINT inside{dlg->LogoRect.left + 20, dlg->LogoRect.top + 20};
        POINT outside{dlg->LogoRect.left - 20, dlg->LogoRect.top + 20};
        ::ClientToScreen(d, &inside);
        ::ClientToScreen(d, &outside);
        ::SetCursorPos(outside.x, outside.y);
        ASSERT_TRUE(PollUntil([&] { return !dlg->Hover; }, 2s));
        bool hover = false;
        bool cursorInside = false;
        const Clock::time_point end = Clock::now() + 1500ms;
        while (Clock::now() < end) {
            if (dlg->Hover != hover) {
                hover = !hover;
                flips.push_back(Clock::now());
            }
            if (hover == cursorInside) {
                cursorInside = !cursorInside;
                const POINT p = cursorInside ? inside : outside;
                ::SetCursorPos(p.x, p.y);
            }
            std::this_thread::sleep_for(1ms);
        }
        ::SetCursorPos(0, 0);
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });

    ASSERT_GE(flips.size(), 5u) << "the hover poll hardly ran";
    const double between = Ms(flips.back() - flips.front()) / static_cast<double>(flips.size() - 1);
    EXPECT_GE(between, 40.0) << "passes " << between << " ms apart: the poll's pause is too short";
    EXPECT_LE(between, 125.0) << "passes " << between << " ms apart: the poll's pause is too long";
}

} // namespace
} // namespace dlgtest

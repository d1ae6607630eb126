// The themed label: its text over the root window's captured background,
// alignment, wrapping, the repaint inside SetWindowTextW (also from another
// thread) and painting into a given device context.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controls_environment.h"
#include "dialog/themed_label.h"
#include "test_dialog.h"

namespace {

constexpr COLORREF kText = RGB(255, 255, 0); // never in the background pattern (blue is 0x40)

HFONT MakeLabelFont()
{
    // A positive height asks for a text cell of 16 pixels, line spacing included. The row limits 6
    // and 22 in the tests rest on it, so a larger font needs new limits.
    return ::CreateFontW(16, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                         DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

// The start values lie outside any surface, so the first ink pixel replaces all four bounds.
// Without ink count stays 0, maxX and maxY stay -1 and the minima stay huge, so an upper limit on
// maxY alone would pass for an empty label.
struct TextExtent {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, count = 0;
};

// Pixels of the label that differ from the background under it.
TextExtent FindInk(const WinHost::Pixels& p, POINT origin)
{
    TextExtent e;
    // x and y count from the label's corner, while the background pattern is laid out in dialog
    // coordinates, so origin is added. With origin (10, 20), pixel (3, 5) is compared with
    // BackgroundAt(13, 25). Blended glyph edges count as ink too.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) != ArgbOf(BackgroundAt(origin.x + x, origin.y + y))) {
                e.minX = std::min(e.minX, x);
                e.maxX = std::max(e.maxX, x);
                e.minY = std::min(e.minY, y);
                e.maxY = std::max(e.maxY, y);
                ++e.count;
            }
    return e;
}

// Glyph edges blended with the background don't match, so this counts fewer pixels than FindInk
// and callers ask for just a few. The top byte takes part in the comparison, so it has to be 0xFF
// in the pixels passed in.
int CountExact(const WinHost::Pixels& p, COLORREF c)
{
    int n = 0;
    for (auto v : p.argb)
        n += v == ArgbOf(c) ? 1 : 0;
    return n;
}

class ThemedLabelTest : public ::testing::Test {
protected:
    ThemedLabelTest() : font(MakeLabelFont()) {}
    ~ThemedLabelTest() override { ::DeleteObject(font); }

    // The body runs inside the dialog, with the label attached and sized. WM_SETFONT does not hand
    // over the font, so the fixture keeps it until its destructor, after the dialog has ended.
    void WithLabel(const std::function<void(CTestDlg&, CThemedLabelCtrl&)>& body)
    {
        CThemedLabelCtrl label;
        const INT_PTR r = RunDialog(OwnerWindow(), [&](CTestDlg& dlg) {
            HWND item = dlg.Item(CTestDlg::kLabelId);
            // An ASSERT leaves just this lambda, so a failed attach skips the body but not the
            // check of the dialog's result below.
            ASSERT_TRUE(label.SubclassWindow(item));
            ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            label.SetTextColor(kText);
            ::SetWindowPos(item, nullptr, 0, 0, 160, 40, SWP_NOMOVE | SWP_NOZORDER);
            // The label now measures 160 by 40, so its last column is 159 and its last row 39. The
            // literals in the tests depend on this size.
            body(dlg, label);
        });
        ASSERT_EQ(r, IDOK) << "the test dialog did not run";
    }
    // What the label shows into a surface of its size (WM_PRINTCLIENT).
    static WinHost::Pixels PrintLabel(HWND label)
    {
        RECT rc{};
        ::GetClientRect(label, &rc);
        PixelSurface s(rc.right, rc.bottom);
        // Opaque green is neither kText nor a colour of the pattern, whose blue is 0x40. Any pixel
        // the label fails to paint therefore shows up as ink in FindInk.
        s.Fill(0xFF00FF00u);
        ::SendMessageW(label, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(s.dc()), PRF_CLIENT);
        WinHost::Pixels p = WinHost::CaptureDC(s.dc(), 0, 0, rc.right, rc.bottom);
        // GDI drawing does not maintain the alpha byte, so it is forced to 0xFF before pixels are
        // compared as whole values.
        for (auto& v : p.argb)
            v |= 0xFF000000u;
        return p;
    }
    HFONT font;
};

TEST_F(ThemedLabelTest, DrawsItsTextOverTheBackgroundUnderIt)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        ::SetWindowTextW(label, L"Ready");
        const WinHost::Pixels p = PrintLabel(label);
        const POINT at = dlg.ChildOrigin(label);
        const TextExtent ink = FindInk(p, at);
        EXPECT_GT(CountExact(p, kText), 10) << "text in its colour";
        // One line of text from the top: the lower half is pure background,
        // pixel for pixel the root's pixels under the label.
        EXPECT_LT(ink.maxY, 22);
        // Centred vertically, a 16 pixel line in 40 rows would start at row (40 - 16) / 2 = 12,
        // well past this limit.
        EXPECT_LT(ink.minY, 6) << "text starts at the top, whatever the template's vertical centring";
        EXPECT_EQ(p.At(0, 39), ArgbOf(BackgroundAt(at.x, at.y + 39)));
        EXPECT_EQ(p.At(159, 30), ArgbOf(BackgroundAt(at.x + 159, at.y + 30)));
    });
}

struct AlignCase {
    const char* name;
    UINT alignment;
};
class LabelAlignmentTest : public ThemedLabelTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(LabelAlignmentTest, PlacesTheTextHorizontally)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        label.SetAlignment(GetParam().alignment);
        ::SetWindowTextW(label, L"Static");
        const TextExtent ink = FindInk(PrintLabel(label), dlg.ChildOrigin(label));
        // Without ink the gaps below would be computed from the start values of TextExtent and
        // mean nothing.
        ASSERT_GT(ink.count, 0);
        // Both gaps count empty columns. Ink from column 3 to 50 gives a left gap of 3 and a right
        // gap of 159 - 50 = 109.
        const int leftGap = ink.minX, rightGap = 159 - ink.maxX;
        switch (GetParam().alignment) {
        case CThemedLabelCtrl::AlignNear:
            EXPECT_LT(leftGap, 6);
            EXPECT_GT(rightGap, 40);
            break;
        case CThemedLabelCtrl::AlignCenter:
            // The tolerance takes up an odd leftover pixel and the blank margins inside the
            // glyphs.
            EXPECT_NEAR(leftGap, rightGap, 4);
            break;
        // Of the three instantiated values, AlignFar is the one that arrives here.
        default:
            EXPECT_LT(rightGap, 6);
            EXPECT_GT(leftGap, 40);
            break;
        }
    });
}

// The last argument turns the name field into the test's suffix, so a name must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Alignments, LabelAlignmentTest,
                         ::testing::Values(AlignCase{"Near", CThemedLabelCtrl::AlignNear},
                                           AlignCase{"Centre", CThemedLabelCtrl::AlignCenter},
                                           AlignCase{"Far", CThemedLabelCtrl::AlignFar}),
                         [](const ::testing::TestParamInfo<AlignCase>& p) { return std::string(p.param.name); });

TEST_F(ThemedLabelTest, LongTextWrapsAtWordsAndIsCutAtTheBottom)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        const POINT at = dlg.ChildOrigin(label);
        ::SetWindowTextW(label, L"one two three four five six seven eight nine ten eleven twelve");
        const TextExtent ink = FindInk(PrintLabel(label), at);
        // A single line of 16 pixel text starting at the top ends before row 22, so ink below it
        // proves the wrap.
        EXPECT_GT(ink.maxY, 22) << "a second line";
        EXPECT_LT(ink.minX, 20);
        EXPECT_GT(ink.maxX, 120);
        // Nothing of the label reaches outside it: the dialog around it still
        // shows its own background.
        const WinHost::Pixels around = WinHost::CaptureClient(dlg);
        ASSERT_FALSE(around.Empty());
        // The label covers rows at.y to at.y + 39, so this row lies just below it. Steps of 7
        // sample 23 columns, from 0 to 154.
        for (int x = at.x; x < at.x + 160; x += 7)
            EXPECT_EQ(around.At(x, at.y + 41), ArgbOf(BackgroundAt(x, at.y + 41))) << "x " << x;
    });
}

TEST_F(ThemedLabelTest, SetWindowTextRepaintsBeforeItReturnsAlsoFromAnotherThread)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        const POINT at = dlg.ChildOrigin(label);
        ::SetWindowTextW(label, L"");
        ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        const WinHost::Pixels before = WinHost::CaptureClient(label);
        ASSERT_FALSE(before.Empty());
        EXPECT_EQ(FindInk(before, at).count, 0) << "an empty label shows only the background";

        std::atomic<bool> done{false};
        // result and after need no atomics: the setter thread writes them and this thread reads
        // them after join.
        BOOL result = FALSE;
        WinHost::Pixels after;
        std::thread setter([&] {
            result = ::SetWindowTextW(label, L"Breaking");
            // No message may be processed in between: read the screen at once.
            HDC screen = ::GetDC(nullptr);
            POINT origin{0, 0};
            ::ClientToScreen(label, &origin);
            // The pixels come from the screen, not from the label, so reading them cannot itself
            // cause a repaint.
            after = WinHost::CaptureDC(screen, origin.x, origin.y, 160, 40);
            ::ReleaseDC(nullptr, screen);
            done = true;
        });
        // SetWindowTextW on another thread's window sends WM_SETTEXT and waits for the owning
        // thread to handle it. Joining without pumping first would leave both threads waiting for
        // each other.
        EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 5000));
        setter.join();
        EXPECT_TRUE(result) << "the static control's own answer";
        for (auto& v : after.argb)
            v |= 0xFF000000u;
        EXPECT_GT(CountExact(after, kText), 10) << "the new text was on screen when SetWindowTextW returned";
    });
}

TEST_F(ThemedLabelTest, MovedLabelCapturesTheBackgroundAtItsNewPlace)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        ::SetWindowTextW(label, L"x");
        PrintLabel(label);
        // Printing has filled the cached brush. Without this check the null test after the move
        // would prove nothing.
        EXPECT_NE(label.BackgroundBrush, nullptr);
        POINT at = dlg.ChildOrigin(label);
        ::SetWindowPos(label, nullptr, at.x + 23, at.y + 11, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_EQ(label.BackgroundBrush, nullptr);
        // The origin has to be read again, since the expected pixels now come from the new place.
        at = dlg.ChildOrigin(label);
        const WinHost::Pixels p = PrintLabel(label);
        // The short text is centred at the top, so this corner pixel is plain background.
        EXPECT_EQ(p.At(150, 35), ArgbOf(BackgroundAt(at.x + 150, at.y + 35)));
        ::SetWindowPos(label, nullptr, 0, 0, 100, 30, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(label.BackgroundBrush, nullptr) << "a resize drops it too";
    });
}

TEST_F(ThemedLabelTest, WithoutAFontDrawsWithTheSurfacesFont)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        // This overrides the font WithLabel has set.
        label.FontHandle = nullptr;
        ::SetWindowTextW(label, L"Objects");
        const TextExtent ink = FindInk(PrintLabel(label), dlg.ChildOrigin(label));
        EXPECT_GT(ink.count, 10);
    });
}

TEST_F(ThemedLabelTest, PrintingIntoAGivenContextLeavesThePendingPaintAlone)
{
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        ::SetWindowTextW(label, L"Print");
        ::InvalidateRect(label, nullptr, FALSE);
        // WM_PAINT is generated when the message queue is read, and a direct send on the same
        // thread does not read it. The update region can thus vanish here only through the label's
        // own painting code.
        const TextExtent ink = FindInk(PrintLabel(label), dlg.ChildOrigin(label));
        EXPECT_GT(ink.count, 10) << "painted into the given context";
        // BeginPaint/EndPaint would have validated the label.
        EXPECT_TRUE(::GetUpdateRect(label, nullptr, FALSE));
        ::ValidateRect(label, nullptr);
    });
}

TEST_F(ThemedLabelTest, AttachingGivesTheDefaults)
{
    CThemedLabelCtrl unattached;
    EXPECT_FALSE(unattached.SubclassWindow(nullptr));
    WithLabel([&](CTestDlg& dlg, CThemedLabelCtrl& label) {
        // WithLabel has set a yellow text colour and its own font, so the checks below show that
        // Init puts both back.
        label.Init();
        EXPECT_EQ(label.RootWindow, dlg.m_hWnd) << "a dialog without WS_POPUP has no parent";
        EXPECT_EQ(label.Alignment, CThemedLabelCtrl::AlignCenter);
        EXPECT_EQ(label.TextColor, RGB(0, 0, 0));
        EXPECT_EQ(label.FontHandle, reinterpret_cast<HFONT>(::SendMessageW(dlg, WM_GETFONT, 0, 0)));
    });
}

} // namespace

// The themed button: the nine-part stretch, the skin frame and caption colour
// by state, the background captured from the root window, and the paint that
// arrives as a custom-draw notification reflected by the dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "controls_environment.h"
#include "dialog/themed_button.h"
#include "skin_fixture.h"
#include "test_dialog.h"

namespace {

// --- AlphaBlendNineGrid on plain surfaces -------------------------------------

class NineGridTest : public ::testing::Test {
protected:
    // The 170 x 64 frame 0 of a strip with 6-pixel borders, in a memory DC.
    NineGridTest() : skin_(MakeSkin(170, 64, 6)), src_(::CreateCompatibleDC(nullptr))
    {
        // The DC's own bitmap is remembered so that the destructor can take the skin out before
        // deleting it.
        old_ = ::SelectObject(src_, skin_);
    }
    ~NineGridTest() override
    {
        ::SelectObject(src_, old_);
        ::DeleteDC(src_);
        ::DeleteObject(skin_);
    }
    void Draw(PixelSurface& dst)
    {
        // Opaque black is none of the skin's colours, so a pixel that is still black was not
        // covered by any part.
        dst.Fill(0xFF000000u);
        const RECT d{0, 0, dst.width(), dst.height()};
        // The strip is 5 * 170 = 850 pixels wide; a source rectangle from 0 to 170 takes frame 0
        // alone. The margins have to equal the border width given to MakeSkin.
        AlphaBlendNineGrid(dst.dc(), d, src_, RECT{0, 0, 170, 64}, RECT{6, 6, 6, 6});
    }
    // Collects the colours of the whole surface, which lets a test prove that a part appears
    // nowhere. RgbAt forces alpha to 0xFF, so the values compare directly with SkinColour.
    std::set<std::uint32_t> ColoursIn(const PixelSurface& s)
    {
        std::set<std::uint32_t> out;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                out.insert(s.RgbAt(x, y));
        return out;
    }
    HBITMAP skin_;
    HDC src_;
    HGDIOBJ old_;
};

TEST_F(NineGridTest, KeepsTheBordersAndStretchesTheMiddle)
{
    // The borders take 12 pixels each way, which leaves a middle of 108 x 28.
    PixelSurface dst(120, 40);
    Draw(dst);
    auto at = [&](int x, int y) { return dst.RgbAt(x, y); };
    EXPECT_EQ(at(3, 3), SkinColour(0, SkinPart::Corner));
    // The right border starts at 120 - 6 = 114 and the bottom one at 40 - 6 = 34, so this point is
    // in the opposite corner.
    EXPECT_EQ(at(116, 36), SkinColour(0, SkinPart::Corner));
    // Borders are exactly 6 pixels wide on every side, unscaled.
    EXPECT_EQ(at(5, 20), SkinColour(0, SkinPart::Left));
    EXPECT_EQ(at(6, 20), SkinColour(0, SkinPart::CentreLeft));
    EXPECT_EQ(at(113, 20), SkinColour(0, SkinPart::CentreRight));
    EXPECT_EQ(at(114, 20), SkinColour(0, SkinPart::Right));
    EXPECT_EQ(at(40, 5), SkinColour(0, SkinPart::TopBottom));
    EXPECT_EQ(at(40, 6), SkinColour(0, SkinPart::CentreLeft));
    EXPECT_EQ(at(40, 33), SkinColour(0, SkinPart::CentreLeft));
    EXPECT_EQ(at(40, 34), SkinColour(0, SkinPart::TopBottom));
    // The middle 158 source columns become 108: the halves meet near x = 60.
    EXPECT_EQ(at(57, 20), SkinColour(0, SkinPart::CentreLeft));
    // In the source the halves meet at column 85, after 79 of the 158 middle columns. Scaled to
    // 108 that is 54, so the seam is at 6 + 54 = 60. The samples stay 3 pixels away from it, where
    // rounding cannot matter.
    EXPECT_EQ(at(63, 20), SkinColour(0, SkinPart::CentreRight));
    // The transparent source pixel (0, 0) lets the destination show.
    EXPECT_EQ(at(0, 0), 0xFF000000u);
}

TEST_F(NineGridTest, TooNarrowDrawsBothSidesAndNoMiddleColumn)
{
    // A width of 10 is less than the 6 + 6 = 12 of the side borders, while the height still leaves
    // 28 middle rows.
    PixelSurface dst(10, 40);
    Draw(dst);
    const auto colours = ColoursIn(dst);
    // These three parts exist only in the middle column, so none of their colours may appear.
    for (SkinPart part : {SkinPart::TopBottom, SkinPart::CentreLeft, SkinPart::CentreRight})
        EXPECT_EQ(colours.count(SkinColour(0, part)), 0u) << "part " << static_cast<int>(part);
    EXPECT_EQ(dst.RgbAt(1, 20), SkinColour(0, SkinPart::Left));
    // The right edge starts at 10 - 6 = 4, over the left one: full width.
    EXPECT_EQ(dst.RgbAt(4, 20), SkinColour(0, SkinPart::Right));
    EXPECT_EQ(dst.RgbAt(9, 20), SkinColour(0, SkinPart::Right));
}

TEST_F(NineGridTest, TooLowDrawsTopAndBottomAndNoMiddleRow)
{
    // The same case turned round: the height of 10 is less than 12, the width leaves 108 middle
    // columns.
    PixelSurface dst(120, 10);
    Draw(dst);
    const auto colours = ColoursIn(dst);
    for (SkinPart part : {SkinPart::Left, SkinPart::Right, SkinPart::CentreLeft, SkinPart::CentreRight})
        EXPECT_EQ(colours.count(SkinColour(0, part)), 0u) << "part " << static_cast<int>(part);
    // Row 2 lies only in the top six rows and row 8 only in the bottom six, so each sample stands
    // for one edge.
    EXPECT_EQ(dst.RgbAt(60, 2), SkinColour(0, SkinPart::TopBottom));
    EXPECT_EQ(dst.RgbAt(60, 8), SkinColour(0, SkinPart::TopBottom));
}

// --- The button in a dialog ------------------------------------------------------

constexpr int kButtonW = 120, kButtonH = 40;

// A bold font without smoothing, so that caption pixels carry the exact colour.
HFONT MakeCaptionFont()
{
    return ::CreateFontW(28, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                         NONANTIALIASED_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

// Paints the button as the pre-erase stage of a custom-draw notification,
// reflected as the dialog would, into a surface of the button's size.
DWORD PaintButton(HWND button, UINT itemState, PixelSurface& out)
{
    // The message goes straight to the button, so the state painted is exactly itemState, whatever
    // the real control's state or the cursor position is.
    NMCUSTOMDRAW cd{};
    cd.hdr.hwndFrom = button;
    cd.hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(button));
    cd.hdr.code = NM_CUSTOMDRAW;
    cd.dwDrawStage = CDDS_PREERASE;
    // The painter draws into the test's surface and not on the screen, so nothing lying over the
    // window can disturb the pixels.
    cd.hdc = out.dc();
    cd.rc = RECT{0, 0, out.width(), out.height()};
    cd.uItemState = itemState;
    return static_cast<DWORD>(::SendMessageW(button, OCM_NOTIFY, cd.hdr.idFrom, reinterpret_cast<LPARAM>(&cd)));
}

// The colour has to carry alpha 0xFF, as ArgbOf gives it, because RgbAt sets that on each pixel it
// returns.
int CountColour(const PixelSurface& s, std::uint32_t rgb)
{
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            n += s.RgbAt(x, y) == rgb ? 1 : 0;
    return n;
}

// The fixture owns the skin and the font. WithButton returns only after its dialog has closed, so
// both outlive the window that uses them.
class ThemedButtonTest : public ::testing::Test {
protected:
    ThemedButtonTest() : skin(MakeSkin(170, 64, 6)), font(MakeCaptionFont()) {}
    ~ThemedButtonTest() override
    {
        ::DeleteObject(skin);
        ::DeleteObject(font);
    }
    // Runs body with the dialog's button themed, sized kButtonW x kButtonH.
    void WithButton(const std::function<void(CTestDlg&, CThemedButtonCtrl&)>& body)
    {
        // Lives outside the dialog so that it can still be asked, after the window is gone,
        // whether it let go of it.
        CThemedButtonCtrl button;
        const INT_PTR r = RunDialog(OwnerWindow(), [&](CTestDlg& dlg) {
            HWND item = dlg.Item(CTestDlg::kButtonId);
            ASSERT_TRUE(button.SubclassWindow(item));
            // Init puts the root window and margins back to defaults, as
            // AttachingGivesTheDefaultsAndCanFail shows, so both are set only once the button is
            // attached.
            button.SetRootWindow(dlg);
            button.SetSkin(skin, RECT{6, 6, 6, 6});
            ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            ::SetWindowPos(item, nullptr, 0, 0, kButtonW, kButtonH, SWP_NOMOVE | SWP_NOZORDER);
            body(dlg, button);
        });
        // DoModal returns something else when the dialog cannot be created. Without this check the
        // body would be skipped and the test would pass having tested nothing.
        ASSERT_EQ(r, IDOK) << "the test dialog did not run";
        EXPECT_EQ(button.m_hWnd, nullptr) << "still attached after the dialog closed";
    }
    HBITMAP skin;
    HFONT font;
};

// One custom-draw state with the strip frame and caption colour that the paint must choose for it.
struct StateCase {
    const char* name;
    UINT itemState;
    int frame;
    COLORREF caption;
};

class ButtonStateTest : public ThemedButtonTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ButtonStateTest, ShowsTheFrameAndCaptionColourOfItsState)
{
    const StateCase c = GetParam();
    WithButton([&](CTestDlg&, CThemedButtonCtrl& button) {
        PixelSurface face(kButtonW, kButtonH);
        ::SetWindowTextW(button, L"");
        // The caption is empty for the first paint so that no letter can cover the sampled points.
        // CDRF_SKIPDEFAULT keeps the control from drawing its own face over the result.
        EXPECT_EQ(PaintButton(button, c.itemState, face), static_cast<DWORD>(CDRF_SKIPDEFAULT));
        // Column 30 is left of the seam at 60 and inside the borders; (3, 3) is within the 6-pixel
        // corner. Both must come from the same frame.
        EXPECT_EQ(face.RgbAt(30, 20), SkinColour(c.frame, SkinPart::CentreLeft));
        EXPECT_EQ(face.RgbAt(3, 3), SkinColour(c.frame, SkinPart::Corner));

        ::SetWindowTextW(button, L"MWM");
        PaintButton(button, c.itemState, face);
        // The exact number of letter pixels depends on the font, so the check only asks for
        // clearly more than a few stray ones.
        EXPECT_GT(CountColour(face, ArgbOf(c.caption)), 20) << "caption colour";
        // The other captions' colours must be absent altogether. Background pixels cannot be
        // mistaken for them: their blue is 0x40 (64), while these colours have 255 or 100.
        for (COLORREF other : {RGB(255, 255, 255), RGB(148, 215, 255), RGB(100, 100, 100)})
            if (other != c.caption) {
                EXPECT_EQ(CountColour(face, ArgbOf(other)), 0) << "colour " << std::hex << other;
            }
    });
}

// The combined states fix the precedence: disabled beats pressed, and pressed beats hot. Pressed
// and hot share a caption colour, so only the frame, 4 or 1, tells them apart.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonStateTest,
    ::testing::Values(StateCase{"Normal", 0, 0, RGB(255, 255, 255)},
                      StateCase{"Hot", CDIS_HOT, 1, RGB(148, 215, 255)},
                      StateCase{"Pressed", CDIS_SELECTED, 4, RGB(148, 215, 255)},
                      StateCase{"PressedAndHot", CDIS_SELECTED | CDIS_HOT, 4, RGB(148, 215, 255)},
                      StateCase{"Disabled", CDIS_DISABLED, 3, RGB(100, 100, 100)},
                      StateCase{"DisabledHot", CDIS_DISABLED | CDIS_HOT, 3, RGB(100, 100, 100)},
                      StateCase{"DisabledPressedHot", CDIS_DISABLED | CDIS_SELECTED | CDIS_HOT, 3,
                                RGB(100, 100, 100)}),
    [](const ::testing::TestParamInfo<StateCase>& p) { return std::string(p.param.name); });

TEST_F(ThemedButtonTest, TransparentSkinShowsTheRootBackgroundAlsoAfterAMove)
{
    WithButton([&](CTestDlg& dlg, CThemedButtonCtrl& button) {
        PixelSurface face(kButtonW, kButtonH);
        PaintButton(button, 0, face);
        POINT at = dlg.ChildOrigin(button);
        // Pixel (0, 0) of the skin is transparent, so the root's background shows there. With the
        // button at (12, 9) in the dialog, the pixel would have to be red 12, green 9, blue 0x40.
        EXPECT_EQ(face.RgbAt(0, 0), ArgbOf(BackgroundAt(at.x, at.y)));
        EXPECT_NE(button.BackgroundBrush, nullptr);

        // Moving drops the captured background; the next paint takes the new one.
        ::SetWindowPos(button, nullptr, at.x + 17, at.y + 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        // Checked without pumping: SetWindowPos sends its messages before it returns.
        EXPECT_EQ(button.BackgroundBrush, nullptr);
        PaintButton(button, 0, face);
        at = dlg.ChildOrigin(button);
        // A stale background would be off by 17 in red and by 9 in green, so it could not pass
        // unnoticed.
        EXPECT_EQ(face.RgbAt(0, 0), ArgbOf(BackgroundAt(at.x, at.y)));

        // A new root window drops it as well.
        button.SetRootWindow(dlg);
        // The drop happens even though the window set is the same one as before.
        EXPECT_EQ(button.BackgroundBrush, nullptr);
    });
}

TEST_F(ThemedButtonTest, WithoutASkinDrawsBackgroundAndCaption)
{
    WithButton([&](CTestDlg& dlg, CThemedButtonCtrl& button) {
        button.SetSkin(nullptr, RECT{6, 6, 6, 6});
        ::SetWindowTextW(button, L"MWM");
        PixelSurface face(kButtonW, kButtonH);
        PaintButton(button, 0, face);
        const POINT at = dlg.ChildOrigin(button);
        // The point (118, 38) would be in the skin's bottom right corner and is away from the
        // centred caption, so the plain background there proves that no skin was drawn.
        EXPECT_EQ(face.RgbAt(kButtonW - 2, kButtonH - 2), ArgbOf(BackgroundAt(at.x + kButtonW - 2, at.y + kButtonH - 2)));
        // White is the caption colour of the normal state, which itemState 0 selects.
        EXPECT_GT(CountColour(face, 0xFFFFFFFFu), 20);
    });
}

TEST_F(ThemedButtonTest, AttachingGivesTheDefaultsAndCanFail)
{
    CThemedButtonCtrl unattached;
    EXPECT_FALSE(unattached.SubclassWindow(nullptr));
    // Init would have made this white, so the 0 shows that a failed attach leaves the object
    // untouched.
    EXPECT_EQ(unattached.TextColor, 0u) << "Init ran without a window";

    WithButton([&](CTestDlg& dlg, CThemedButtonCtrl& button) {
        CThemedButtonCtrl fresh;
        // The button already carries an object: a second one cannot take it.
        EXPECT_FALSE(fresh.SubclassWindow(button));
        EXPECT_EQ(fresh.m_hWnd, nullptr);

        // A second call undoes part of what WithButton set: the root window goes from the dialog
        // to its owner and the margins from 6 to 8, while the skin and the font stay.
        button.Init();
        EXPECT_EQ(button.RootWindow, OwnerWindow()) << "the dialog's owner ends the chain";
        EXPECT_EQ(button.FrameIndex, 0u);
        EXPECT_EQ(button.TextColor, RGB(255, 255, 255));
        EXPECT_EQ(button.PressedTextColor, RGB(148, 215, 255));
        EXPECT_EQ(button.HotTextColor, RGB(148, 215, 255));
        EXPECT_EQ(button.DisabledTextColor, RGB(100, 100, 100));
        EXPECT_EQ(button.SkinMargins.left, 8);
        EXPECT_EQ(button.SkinMargins.bottom, 8);
        EXPECT_EQ(button.SkinBitmap, skin) << "Init keeps the skin";
        EXPECT_EQ(button.FontHandle, font) << "WM_SETFONT was seen";
        EXPECT_EQ(reinterpret_cast<HFONT>(::SendMessageW(button, WM_GETFONT, 0, 0)), font)
            << "and passed on to the button";
    });
}

TEST_F(ThemedButtonTest, ThePaintArrivesThroughTheDialogsReflection)
{
    // Here nothing is sent by hand as in PaintButton: the control itself notifies the dialog,
    // whose message map reflects the notification back to the button object.
    WithButton([&](CTestDlg&, CThemedButtonCtrl& button) {
        ::SetWindowTextW(button, L"");
        // Keep the cursor away from the button so that it is not hot.
        ::SetCursorPos(0, 0);
        auto centre = [&] {
            const WinHost::Pixels p = WinHost::CaptureClient(button);
            // An empty capture counts as 0, which has no alpha and so equals no SkinColour; the
            // wait simply goes on.
            return p.Empty() ? 0u : p.At(30, 20);
        };
        auto shows = [&](int frame) {
            // A state change reaches the screen only after messages have been handled, so the
            // pixel is polled for up to 3 seconds instead of being read once.
            return PumpUntil([&] { return centre() == SkinColour(frame, SkinPart::CentreLeft); }, 3000);
        };
        EXPECT_TRUE(shows(0)) << "custom draw did not reach the button (common controls 6?); pixel " << std::hex
                              << centre();
        // The button's own states, as the control reports them to its painter.
        ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
        EXPECT_TRUE(shows(4)) << "pressed; pixel " << std::hex << centre();
        ::SendMessageW(button, BM_SETSTATE, FALSE, 0);
        EXPECT_TRUE(shows(0)) << "released; pixel " << std::hex << centre();
        // The cursor is placed in screen coordinates, so this client point inside the button has
        // to be converted first.
        POINT over{30, 20};
        ::ClientToScreen(button, &over);
        ::SetCursorPos(over.x, over.y);
        EXPECT_TRUE(shows(1)) << "hot; pixel " << std::hex << centre();
        ::SendMessageW(button, BM_SETSTATE, TRUE, 0);
        // The steps build on each other: the cursor stays over the button, so this is pressed and
        // hot at once, and frame 4 must win over frame 1.
        EXPECT_TRUE(shows(4)) << "pressed while hot; pixel " << std::hex << centre();
        ::EnableWindow(button, FALSE);
        // Still hovered and still pressed, the button now has to show frame 3. This confirms the
        // precedence of the state table with the states the control reports itself.
        EXPECT_TRUE(shows(3)) << "disabled while hot and pressed; pixel " << std::hex << centre();
        ::SetCursorPos(0, 0);
    });
}

} // namespace

// The dialog's picture, read back from the screen: the light area, the band
// (gradient, bevel rows and columns, and the gloss pixel for pixel against
// GDI+ drawing it from its colours), the logo at LogoRect plain and
// brightened under the cursor, the label texts; the same picture after
// reopening; an erase into a caller's memory DC; and the logo's press and
// release, which opens the product page.
#include "dialog_harness.h"
#include "dialog_picture.h"

#include <atomic>
#include <sstream>

#include "dialog/product_page.h"
#include "engine/div_data.h"
#include "platform/win/gdi_scoped.h"

namespace dlgtest {
namespace {

// Which of the frames' bitmaps is drawn: the test compares against it.
bool LogoShows(HWND d, const RECT& logo, const LogoProbe& p, COLORREF expected)
{
    return LogoFaults(CaptureClient(d), logo, p, expected).empty();
}

using DialogPaint = DialogTest;

TEST_F(DialogPaint, TheLightAreaTheBandTheLogoAndTheTextsAsDrawn)
{
    const AcDbObjectId a = AddLine(0, 0, 10, 10);
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);
        RECT client{};
        ::GetClientRect(d, &client);
        const int R = client.right, B = client.bottom;
        EXPECT_EQ((RECT{R - 113, B - 65, R - 10, B - 9}).left, dlg->LogoRect.left);
        EXPECT_EQ(R - 113, dlg->LogoRect.left);
        EXPECT_EQ(B - 65, dlg->LogoRect.top);
        EXPECT_EQ(R - 10, dlg->LogoRect.right);
        EXPECT_EQ(B - 9, dlg->LogoRect.bottom);

        // The cursor away from the logo: the plain first frame there.
        ::SetCursorPos(0, 0);
        ASSERT_TRUE(PollUntil([&] { return !dlg->Hover; }));
        const LogoProbe probe = FindProbe(dlg->Frames.front()->OwnedBitmap);
        ASSERT_GE(probe.x, 0) << "no opaque pixel in the first frame that brightening changes";
        EXPECT_TRUE(PollUntil([&] { return LogoShows(d, dlg->LogoRect, probe, probe.plain); }, 3s))
            << "plain logo " << Hex(probe.plain);

        const Capture cap = CaptureClient(d);
        EXPECT_EQ("", BandFaults(cap)) << "first opening";
        // The texts: white status text on the band, blue count on the light
        // area, and the enabled buttons' captions.
        const RECT status = ItemRect(d, IDC_STATUS);
        EXPECT_EQ((RECT{11, B - 36, 185, B - 18}).top, status.top);
        EXPECT_EQ(11, status.left);
        EXPECT_EQ("", LabelFaults(d, cap));
        EXPECT_EQ(L"SELECT", ItemText(d, IDC_SELECT));
        EXPECT_EQ(L"BREAK IT ALL", ItemText(d, IDC_BREAK_IT_ALL));
        EXPECT_EQ(L"CLOSE", ItemText(d, IDC_CLOSE));
        EXPECT_EQ(kTitle, TextOf(d));

        if (const wchar_t* dir = _wgetenv(L"CORVANE_SCREENSHOT_DIR"))
            SaveWindowPng(d, std::wstring(dir) + L"\\dialog-before-break.png");

        // The cursor over the logo: the brightened frame within a few polls.
        POINT inside{dlg->LogoRect.left + 20, dlg->LogoRect.top + 20};
        ::ClientToScreen(d, &inside);
        ::SetCursorPos(inside.x, inside.y);
        EXPECT_TRUE(PollUntil([&] { return dlg->Hover.load(); }, 2s));
        EXPECT_TRUE(PollUntil([&] { return LogoShows(d, dlg->LogoRect, probe, probe.bright); }, 3s))
            << "brightened logo " << Hex(probe.bright);
        ::SetCursorPos(0, 0);
        EXPECT_TRUE(PollUntil([&] { return LogoShows(d, dlg->LogoRect, probe, probe.plain); }, 3s));

        // An erase into a memory DC of the sender's: the same light area and
        // band, and the DC stays the sender's and usable.
        {
            win::ScopedWindowDC screen(nullptr);
            win::ScopedMemoryDC mem(screen.get());
            win::ScopedBitmap bitmap(::CreateCompatibleBitmap(screen.get(), R, B));
            win::ScopedSelect select(mem.get(), bitmap.get());
            EXPECT_EQ(1, ::SendMessageW(d, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.get()), 0));
            EXPECT_TRUE(Near(::GetPixel(mem.get(), R / 2, 5), kLight));
            EXPECT_EQ(kBlack, ::GetPixel(mem.get(), R / 2, B - BandHeight));
            EXPECT_EQ(kHighlight, ::GetPixel(mem.get(), R / 2, B - BandHeight + 1));
            EXPECT_EQ(kShadow, ::GetPixel(mem.get(), R - 2, B - 2));
            EXPECT_NE(CLR_INVALID, ::SetPixel(mem.get(), 0, 0, RGB(1, 2, 3)));
            EXPECT_EQ(RGB(1, 2, 3), ::GetPixel(mem.get(), 0, 0));
        }
        // That erase set LogoDirty: the hover poll draws the logo again.
        EXPECT_TRUE(PollUntil([&] { return !dlg->LogoDirty; }, 2s));

        // Reopening after SELECT: the same picture, the same frame, a new
        // hover poll.
        const std::size_t frame = dlg->CurrentFrame;
        const HBITMAP skinBefore = dlg->SkinBitmap.get();
        TestHost::pickObjects({a});
        Click(d, IDC_SELECT);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
        EXPECT_EQ(nullptr, dlg->HoverThread) << "the hover poll of the closed opening was not freed";
        HWND again = WaitForDialog(d);
        ASSERT_NE(nullptr, again);
        EXPECT_NE(nullptr, dlg->HoverThread);
        // The skin of the first opening is deleted (unless the new one got
        // the same handle value, which says nothing).
        if (dlg->SkinBitmap.get() != skinBefore) {
            EXPECT_EQ(0u, ::GetObjectType(skinBefore)) << "the previous skin bitmap was not deleted";
        }
        EXPECT_NE(nullptr, dlg->SkinBitmap.get());
        EXPECT_EQ(frame, dlg->CurrentFrame.load());
        EXPECT_TRUE(PollUntil([&] { return LogoShows(again, dlg->LogoRect, probe, probe.plain); }, 3s));
        EXPECT_EQ("", BandFaults(CaptureClient(again))) << "after reopening";
        Click(again, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(again); }));
    });
}

// The band's gradient and gloss drawn here from their colours, without the
// bevel: GDI+ is the reference for how a gradient blends.
std::vector<COLORREF> GradientAndGloss(int width)
{
    Gdiplus::Bitmap band(width, kBandRows, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&band);
        const Gdiplus::Rect whole(0, 0, width, kBandRows);
        Gdiplus::LinearGradientBrush gradient(whole, Gdiplus::Color(0xFF094A74), Gdiplus::Color(0xFF056F5A),
                                              Gdiplus::LinearGradientModeHorizontal);
        gradient.SetWrapMode(Gdiplus::WrapModeTile);
        const Gdiplus::Color stops[3] = {Gdiplus::Color(0xFF094A74), Gdiplus::Color(0xFF20798C),
                                         Gdiplus::Color(0xFF056F5A)};
        const Gdiplus::REAL positions[3] = {0.0f, 0.5f, 1.0f};
        gradient.SetInterpolationColors(stops, positions, 3);
        g.FillRectangle(&gradient, whole);
        const Gdiplus::Rect top(0, 0, width, 25);
        Gdiplus::LinearGradientBrush gloss(top, Gdiplus::Color(0xDC91CAC3), Gdiplus::Color(0x00FFFFFF),
                                           Gdiplus::LinearGradientModeVertical);
        gloss.SetWrapMode(Gdiplus::WrapModeTile);
        g.FillRectangle(&gloss, top);
    }
    std::vector<COLORREF> out;
    for (int y = 0; y < kBandRows; ++y)
        for (int x = 0; x < width; ++x) {
            Gdiplus::Color c;
            band.GetPixel(x, y, &c);
            out.push_back(RGB(c.GetR(), c.GetG(), c.GetB()));
        }
    return out;
}

TEST_F(DialogPaint, TheGlossIsItsColourFadingOverTheTopRowsOfTheBand)
{
    RunCommandWith([&] {
        HWND d = WaitForPaintedDialog();
        ASSERT_NE(nullptr, d);
        const Capture erased = ErasePicture(d);
        const int R = erased.width, top = erased.height - kBandRows;
        const std::vector<COLORREF> want = GradientAndGloss(R);
        auto reference = [&](int x, int y) { return want[static_cast<size_t>(y) * R + x]; };
        // Inside the bevel: the gloss rows, the row where it has faded out,
        // and a few below. On the screen, away from the labels and the logo.
        const RECT covered[] = {ItemRect(d, IDC_STATUS_CAPTION), ItemRect(d, IDC_STATUS), LogoPlace(erased)};
        int erasedWrong = 0;
        for (int y = 2; y < 30; ++y)
            for (int x = 2; x < R - 2; ++x)
                erasedWrong += erased.at(x, top + y) != reference(x, y) ? 1 : 0;
        int shownWrong = 0;
        std::string first;
        // Polled: a window of another program may pass over the dialog.
        PollUntil([&] {
            const Capture screen = CaptureClient(d);
            shownWrong = 0;
            for (int y = 2; y < 30; ++y)
                for (int x = 2; x < R - 2; ++x) {
                    const POINT p{x, top + y};
                    bool hidden = false;
                    for (const RECT& r : covered)
                        hidden = hidden || ::PtInRect(&r, p);
                    if (hidden || screen.at(x, top + y) == reference(x, y))
                        continue;
                    if (shownWrong++ == 0) {
                        std::ostringstream s;
                        s << "band (" << x << ", " << y << "): " << Hex(screen.at(x, top + y)) << ", not "
                          << Hex(reference(x, y));
                        first = s.str();
                    }
                }
            return shownWrong == 0;
        }, 3s);
        EXPECT_EQ(0, shownWrong) << "pixels of the gloss on the screen differ; the first: " << first;
        EXPECT_EQ(0, erasedWrong) << "pixels of the gloss in an erase differ";
        // The gloss is what lightens the top: the row under it is the bare gradient.
        EXPECT_GT(GetGValue(reference(R / 2, 2)), GetGValue(reference(R / 2, 25)) + 40);
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
}

std::atomic<int> PagesOpened{0};
void RecordPage(const wchar_t* address)
{
    if (std::wstring(address) == ProductPageAddress)
        ++PagesOpened;
}

TEST_F(DialogPaint, TheLogoOpensThePageOnAReleaseOverItAfterAPressOnIt)
{
    SetProductPageOpener(RecordPage);
    PagesOpened = 0;
    RunCommandWith([&] {
        HWND d = WaitForDialog();
        ASSERT_NE(nullptr, d);
        CMainDlg* dlg = DialogObject(d);
        POINT inside{dlg->LogoRect.left + 20, dlg->LogoRect.top + 20};
        POINT outside{5, 5};
        ::ClientToScreen(d, &inside);
        ::ClientToScreen(d, &outside);
        const LPARAM at = MAKELPARAM(5, 5);
        auto moveTo = [&](POINT p, bool over) {
            ::SetCursorPos(p.x, p.y);
            return PollUntil([&] { return dlg->Hover == over; }, 2s);
        };
        auto sendMouse = [&](UINT message) { ::SendMessageW(d, message, 0, at); };

        // Buttons away from the logo change nothing.
        ASSERT_TRUE(moveTo(outside, false));
        sendMouse(WM_LBUTTONDOWN);
        sendMouse(WM_LBUTTONUP);
        EXPECT_FALSE(dlg->LogoPressed);
        EXPECT_EQ(0, PagesOpened.load());

        // A press on the logo, a release away from it: nothing yet, and the
        // press is remembered...
        ASSERT_TRUE(moveTo(inside, true));
        sendMouse(WM_LBUTTONDOWN);
        EXPECT_TRUE(dlg->LogoPressed);
        ASSERT_TRUE(moveTo(outside, false));
        sendMouse(WM_LBUTTONUP);
        EXPECT_EQ(0, PagesOpened.load());
        EXPECT_TRUE(dlg->LogoPressed);
        // ...so a later release over the logo opens the page, once.
        ASSERT_TRUE(moveTo(inside, true));
        sendMouse(WM_RBUTTONDOWN);
        sendMouse(WM_LBUTTONUP);
        EXPECT_EQ(1, PagesOpened.load());
        EXPECT_FALSE(dlg->LogoPressed);
        sendMouse(WM_LBUTTONUP);
        EXPECT_EQ(1, PagesOpened.load()) << "a release without a press opened the page";
        // Over the logo the hand cursor is set.
        sendMouse(WM_MOUSEMOVE);
        CURSORINFO info{};
        info.cbSize = sizeof(info);
        ::GetCursorInfo(&info);
        EXPECT_EQ(::LoadCursorW(nullptr, IDC_HAND), info.hCursor);

        ::SetCursorPos(0, 0);
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
    SetProductPageOpener(nullptr);
}

} // namespace
} // namespace dlgtest

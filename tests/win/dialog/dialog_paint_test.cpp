// The dialog's picture, read back from the screen: the light area, the band
// (gradient, bevel rows and columns), the logo at LogoRect plain and
// brightened under the cursor, the label texts; the same picture after
// reopening; an erase into a caller's memory DC; and the logo's press and
// release, which opens the product page.
#include "dialog_harness.h"

#include <atomic>

#include "dialog/product_page.h"
#include "engine/div_data.h"
#include "platform/win/gdi_scoped.h"

namespace dlgtest {
namespace {

constexpr COLORREF kLight = RGB(220, 231, 231);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(135, 192, 185);
constexpr COLORREF kShadow = RGB(109, 165, 168);

// An opaque pixel of a logo frame that brightening changes visibly, in
// frame coordinates, with its plain and brightened colours.
struct LogoProbe {
    int x = -1, y = -1;
    COLORREF plain = 0, bright = 0;
};

int Brighten(int c) { return std::min(255, static_cast<int>(1.1 * c + 0.1 * 255 + 0.5)); }

LogoProbe FindProbe(Gdiplus::Bitmap* frame)
{
    LogoProbe p;
    for (UINT y = 0; y < frame->GetHeight(); ++y)
        for (UINT x = 0; x < frame->GetWidth(); ++x) {
            Gdiplus::Color c;
            frame->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
            const int gain = Brighten(c.GetR()) - c.GetR() + Brighten(c.GetG()) - c.GetG() +
                             Brighten(c.GetB()) - c.GetB();
            if (c.GetA() == 255 && gain > 40) {
                p.x = static_cast<int>(x);
                p.y = static_cast<int>(y);
                p.plain = RGB(c.GetR(), c.GetG(), c.GetB());
                p.bright = RGB(Brighten(c.GetR()), Brighten(c.GetG()), Brighten(c.GetB()));
                return p;
            }
        }
    return p;
}

// Which of the frames' bitmaps is drawn: the test compares against it.
bool LogoShows(HWND d, const RECT& logo, const LogoProbe& p, COLORREF expected)
{
    const Capture cap = CaptureClient(d);
    return Near(cap.at(logo.left + p.x, logo.top + p.y), expected, 3);
}

// Every pixel of a rectangle of the capture that is near colour.
int CountNear(const Capture& cap, const RECT& r, COLORREF colour, int tolerance)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Near(cap.at(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

void ExpectBand(const Capture& cap, const char* when)
{
    SCOPED_TRACE(when);
    const int R = cap.width, B = cap.height, top = B - BandHeight;
    EXPECT_TRUE(Near(cap.at(R / 2, 5), kLight)) << Hex(cap.at(R / 2, 5));
    EXPECT_TRUE(Near(cap.at(R / 2, top - 1), kLight)) << Hex(cap.at(R / 2, top - 1));
    // Outermost rows and columns black.
    for (int x : {0, 5, R / 2, R - 1}) {
        EXPECT_EQ(kBlack, cap.at(x, top)) << "top row, x " << x;
        EXPECT_EQ(kBlack, cap.at(x, B - 1)) << "bottom row, x " << x;
    }
    for (int y : {top, top + 30, B - 1}) {
        EXPECT_EQ(kBlack, cap.at(0, y)) << "left column, y " << y;
        EXPECT_EQ(kBlack, cap.at(R - 1, y)) << "right column, y " << y;
    }
    // Second row and column: highlight; second-last: shadow, whose column
    // starts at the third row and whose row starts at the third column.
    EXPECT_EQ(kHighlight, cap.at(R / 2, top + 1));
    EXPECT_EQ(kHighlight, cap.at(1, top + 40));
    EXPECT_EQ(kHighlight, cap.at(1, B - 2));
    EXPECT_EQ(kShadow, cap.at(R - 2, top + 2));
    EXPECT_EQ(kShadow, cap.at(R - 2, B - 2));
    EXPECT_EQ(kShadow, cap.at(2, B - 2));
    EXPECT_EQ(kHighlight, cap.at(R - 2, top + 1)) << "the shadow column starts at the third row";
    EXPECT_NE(kShadow, cap.at(1, B - 2)) << "the shadow row starts at the third column";
    // The gradient's stops, below the gloss and clear of labels and logo.
    const int y = B - 12;
    EXPECT_TRUE(Near(cap.at(2, y), RGB(9, 74, 116), 4)) << Hex(cap.at(2, y));
    EXPECT_TRUE(Near(cap.at(R / 2, y), RGB(32, 121, 140), 4)) << Hex(cap.at(R / 2, y));
    EXPECT_TRUE(Near(cap.at(R - 3, y), RGB(5, 111, 90), 4)) << Hex(cap.at(R - 3, y));
    // The gloss lightens the top rows of the band, most at the top.
    const COLORREF glossTop = cap.at(R / 2, top + 3), below = cap.at(R / 2, top + 30);
    EXPECT_GT(GetGValue(glossTop), GetGValue(below) + 40) << Hex(glossTop) << " over " << Hex(below);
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
        ExpectBand(cap, "first opening");
        // The texts: white status text on the band, blue count on the light
        // area, and the buttons' captions.
        RECT status{};
        ::GetWindowRect(::GetDlgItem(d, IDC_STATUS), &status);
        ::MapWindowPoints(HWND_DESKTOP, d, reinterpret_cast<POINT*>(&status), 2);
        EXPECT_EQ((RECT{11, B - 36, 185, B - 18}).top, status.top);
        EXPECT_EQ(11, status.left);
        EXPECT_GT(CountNear(cap, status, RGB(255, 255, 255), 30), 20) << "no white text in the status line";
        RECT count{};
        ::GetWindowRect(::GetDlgItem(d, IDC_COUNT), &count);
        ::MapWindowPoints(HWND_DESKTOP, d, reinterpret_cast<POINT*>(&count), 2);
        EXPECT_GT(CountNear(cap, count, RGB(40, 90, 170), 30), 20) << "no blue text in the count";
        // The enabled buttons' white captions on their skins.
        for (int id : {IDC_SELECT, IDC_CLOSE}) {
            RECT button{};
            ::GetWindowRect(::GetDlgItem(d, id), &button);
            ::MapWindowPoints(HWND_DESKTOP, d, reinterpret_cast<POINT*>(&button), 2);
            EXPECT_GT(CountNear(cap, button, RGB(255, 255, 255), 30), 20) << "no caption on button " << id;
        }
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
        ExpectBand(CaptureClient(again), "after reopening");
        Click(again, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(again); }));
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

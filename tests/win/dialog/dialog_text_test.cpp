// The dialog's texts as the screen shows them: each label's pixels are those
// of its text drawn at its place in its font (Tahoma 22 for the count, bold
// Tahoma 16 for the status caption, Tahoma 16 for the status), and the
// buttons' captions have the extent of the dialog font in bold.
//
// A label's reference is drawn here as a label draws (GDI+ text, anti-aliased,
// over the dialog's own background under it, which the dialog paints into a
// memory DC when asked to erase), with a font made from the values the
// dialog must use; so a wrong height, weight or place shows as other pixels.
// A button's caption is drawn by GDI over its skin: its extent (the box of
// its near-white pixels) is compared with that of the caption drawn here.
#include "dialog_harness.h"
#include "dialog_picture.h"

#include <sstream>

#include "platform/win/gdi_scoped.h"

namespace dlgtest {
namespace {

HFONT Tahoma(int height, int weight)
{
    return ::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_TT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"Tahoma");
}

// The pixels of a w x h surface compatible with the screen after draw has
// drawn on it over the given pixels.
std::vector<COLORREF> DrawOver(std::vector<COLORREF> under, int w, int h, const std::function<void(HDC)>& draw)
{
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    win::ScopedBitmap surface(::CreateCompatibleBitmap(screen.get(), w, h));
    BITMAPINFO info = TopDownDib(w, h);
    std::vector<unsigned char> bits(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < under.size(); ++i) {
        bits[4 * i + 0] = GetBValue(under[i]);
        bits[4 * i + 1] = GetGValue(under[i]);
        bits[4 * i + 2] = GetRValue(under[i]);
    }
    {
        win::ScopedSelect select(mem.get(), surface.get());
        ::SetDIBitsToDevice(mem.get(), 0, 0, w, h, 0, 0, 0, h, bits.data(), &info, DIB_RGB_COLORS);
        draw(mem.get());
        ::GdiFlush();
    }
    ::GetDIBits(screen.get(), surface.get(), 0, static_cast<UINT>(h), bits.data(), &info, DIB_RGB_COLORS);
    for (size_t i = 0; i < under.size(); ++i)
        under[i] = RGB(bits[4 * i + 2], bits[4 * i + 1], bits[4 * i + 0]);
    return under;
}

std::vector<COLORREF> Crop(const Capture& cap, const RECT& r)
{
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.push_back(cap.at(x, y));
    return out;
}

// The box of the pixels for which ink holds, as "(left, top)-(right, bottom)
// of w x h", in the coordinates of the w x h picture.
std::string InkBox(const std::vector<COLORREF>& pixels, int w, const std::function<bool(size_t)>& ink)
{
    int left = w, top = 1 << 20, right = -1, bottom = -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (!ink(i))
            continue;
        const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
    std::ostringstream s;
    if (right < 0)
        s << "no ink";
    else
        s << "(" << left << ", " << top << ")-(" << right << ", " << bottom << "), " << right - left << " x "
          << bottom - top;
    return s.str();
}

struct LabelCase {
    const char* name;
    int id;
    std::wstring text;
    int height, weight;
    COLORREF colour;
    UINT alignment; // GDI+ string alignment
    // The label's place in client coordinates; for the count, its template's.
    std::function<RECT(HWND, int R, int B)> place;
};

// Draws text as a themed label draws it: GDI+ on a surface compatible with
// the screen, anti-aliased, the font's LOGFONT, starting at the top.
std::vector<COLORREF> DrawLabelText(const std::vector<COLORREF>& background, int w, int h, const LabelCase& c)
{
    const win::ScopedFont font(Tahoma(c.height, c.weight));
    return DrawOver(background, w, h, [&](HDC dc) {
        Gdiplus::Graphics g(dc);
        g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
        LOGFONTA lf{};
        ::GetObjectA(font.get(), sizeof(lf), &lf);
        Gdiplus::Font gdipFont(dc, &lf);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour)));
        Gdiplus::StringFormat format(0, LANG_NEUTRAL);
        format.SetAlignment(static_cast<Gdiplus::StringAlignment>(c.alignment));
        g.DrawString(c.text.c_str(), static_cast<INT>(c.text.size()), &gdipFont,
                     Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h)), &format,
                     &brush);
    });
}

using DialogText = DialogTest;

TEST_F(DialogText, EachLabelShowsItsTextInItsFontAtItsPlace)
{
    const std::vector<LabelCase> cases = {
        {"count", IDC_COUNT, L"No selection", 22, 400, kCountBlue, 1,
         [](HWND d, int, int) { return ItemRect(d, IDC_COUNT); }},
        {"status caption", IDC_STATUS_CAPTION, L"Status:", 16, 700, kWhite, 0,
         [](HWND, int, int B) { return RECT{11, B - 56, 185, B - 38}; }},
        {"status", IDC_STATUS, L"Objects are not selected...", 16, 400, kWhite, 0,
         [](HWND, int, int B) { return RECT{11, B - 36, 185, B - 18}; }},
    };
    RunCommandWith([&] {
        HWND d = WaitForPaintedDialog();
        ASSERT_NE(nullptr, d);
        const Capture background = ErasePicture(d);
        ASSERT_EQ(background.width, CaptureClient(d).width);
        const int R = background.width, B = background.height;
        for (const LabelCase& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.text, ItemText(d, c.id));
            const RECT place = c.place(d, R, B);
            const int w = place.right - place.left, h = place.bottom - place.top;
            const std::vector<COLORREF> under = Crop(background, place);
            const std::vector<COLORREF> want = DrawLabelText(under, w, h, c);
            // Polled: a label may be repainting, or a window of another
            // program passing over the dialog, when the screen is read.
            std::vector<COLORREF> shown;
            int differ = -1;
            PollUntil([&] {
                shown = Crop(CaptureClient(d), place);
                differ = 0;
                for (size_t i = 0; i < shown.size(); ++i)
                    differ += shown[i] != want[i] ? 1 : 0;
                return differ == 0;
            }, 3s);
            EXPECT_EQ(0, differ) << "pixels that differ from the text drawn in Tahoma " << c.height << ", weight "
                                 << c.weight << ", at (" << place.left << ", " << place.top << "); ink on the screen "
                                 << InkBox(shown, w, [&](size_t i) { return shown[i] != under[i]; })
                                 << ", expected "
                                 << InkBox(want, w, [&](size_t i) { return want[i] != under[i]; });
        }
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
}

// A pixel of a white caption drawn over a dark skin or a black background.
bool NearWhite(COLORREF c) { return std::min({GetRValue(c), GetGValue(c), GetBValue(c)}) >= 240; }

TEST_F(DialogText, TheButtonsCaptionsAreInTheDialogFontMadeBold)
{
    RunCommandWith([&] {
        HWND d = WaitForPaintedDialog();
        ASSERT_NE(nullptr, d);
        // The template's font: "MS Shell Dlg", 10 points, weight 0; bold adds 700.
        LOGFONTW lf{};
        {
            win::ScopedWindowDC screen(nullptr);
            lf.lfHeight = -::MulDiv(10, ::GetDeviceCaps(screen.get(), LOGPIXELSY), 72);
        }
        lf.lfWeight = 700;
        lf.lfCharSet = DEFAULT_CHARSET;
        wcscpy_s(lf.lfFaceName, L"MS Shell Dlg");
        const win::ScopedFont bold(::CreateFontIndirectW(&lf));
        const Capture screen = CaptureClient(d);
        // The enabled buttons of the first opening: white captions.
        for (int id : {IDC_SELECT, IDC_CLOSE}) {
            SCOPED_TRACE(id);
            const RECT place = ItemRect(d, id);
            const int w = place.right - place.left, h = place.bottom - place.top;
            const std::vector<COLORREF> shown = Crop(screen, place);
            const std::wstring caption = ItemText(d, id);
            const std::vector<COLORREF> want =
                DrawOver(std::vector<COLORREF>(shown.size(), kBlack), w, h, [&](HDC dc) {
                    win::ScopedSelect font(dc, bold.get());
                    ::SetBkMode(dc, TRANSPARENT);
                    ::SetTextColor(dc, kWhite);
                    RECT r{0, 0, w, h};
                    ::DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &r,
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
                });
            EXPECT_EQ(InkBox(want, w, [&](size_t i) { return NearWhite(want[i]); }),
                      InkBox(shown, w, [&](size_t i) { return NearWhite(shown[i]); }))
                << "the caption's extent on the screen (right) is not that of bold MS Shell Dlg 10 (left)";
        }
        Click(d, IDC_CLOSE);
        ASSERT_TRUE(PollUntil([&] { return !::IsWindow(d); }));
    });
}

} // namespace
} // namespace dlgtest

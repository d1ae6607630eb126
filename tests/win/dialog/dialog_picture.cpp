// The painted dialog's picture (dialog_picture.h).
#include "dialog_picture.h"

#include <algorithm>
#include <sstream>

#include "platform/win/gdi_scoped.h"

namespace dlgtest {

namespace {

// Scales by 1.1, adds a tenth of full range and rounds by adding 0.5 before truncation: 100 gives
// 110 + 25.5 + 0.5 = 136. From 209 upward the result is clamped to 255, so a channel near white
// gains little.
int Brighten(int c) { return std::min(255, static_cast<int>(1.1 * c + 0.1 * 255 + 0.5)); }

// Collects the faults of one look at the picture.
class Faults {
public:
    // Exact colour.
    void Is(COLORREF got, COLORREF want, const std::string& what)
    {
        if (got != want)
            out_ << what << ": " << Hex(got) << ", not " << Hex(want) << "; ";
    }
    void Near(COLORREF got, COLORREF want, int tolerance, const std::string& what)
    {
        // The qualifier is needed: inside the class the member Near hides the free function of the
        // same name.
        if (!dlgtest::Near(got, want, tolerance))
            out_ << what << ": " << Hex(got) << ", not near " << Hex(want) << "; ";
    }
    void Holds(bool ok, const std::string& what)
    {
        if (!ok)
            out_ << what << "; ";
    }
    std::string Text() const { return out_.str(); }

private:
    // Grows by one "; "-ended entry per failed check and stays empty otherwise, which is what lets
    // callers poll on an empty result.
    std::ostringstream out_;
};

std::string At(const char* what, int x, int y)
{
    std::ostringstream s;
    s << what << " (" << x << ", " << y << ")";
    return s.str();
}

} // namespace

// Scans row by row from the top left and returns the first pixel that qualifies. A null frame, or
// one without such a pixel, yields the default probe, whose x of -1 LogoFaults turns into a fault.
LogoProbe FindProbe(Gdiplus::Bitmap* frame)
{
    LogoProbe p;
    if (frame == nullptr)
        return p;
    for (UINT y = 0; y < frame->GetHeight(); ++y)
        for (UINT x = 0; x < frame->GetWidth(); ++x) {
            Gdiplus::Color c;
            frame->GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
            // Sum of the three channels' gains. Grey 100 gains 3 x 36 = 108 and qualifies; white
            // gains 0 and is passed over, since its plain and brightened colours would be the
            // same.
            const int gain = Brighten(c.GetR()) - c.GetR() + Brighten(c.GetG()) - c.GetG() +
                             Brighten(c.GetB()) - c.GetB();
            // Full opacity keeps the band behind the logo from blending into the colour read back
            // from the screen.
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

RECT LogoPlace(const Capture& cap)
{
    return RECT{cap.width - 113, cap.height - 65, cap.width - 10, cap.height - 9};
}

int CountNear(const Capture& cap, const RECT& r, COLORREF colour, int tolerance)
{
    int n = 0;
    // The rectangle is clipped to the capture, so one lying partly outside reads no pixel beyond
    // it and one wholly outside counts 0.
    for (int y = std::max(0L, r.top); y < std::min<LONG>(cap.height, r.bottom); ++y)
        for (int x = std::max(0L, r.left); x < std::min<LONG>(cap.width, r.right); ++x)
            n += Near(cap.at(x, y), colour, tolerance) ? 1 : 0;
    return n;
}

RECT ItemRect(HWND dialog, int id)
{
    // The RECT is mapped as two consecutive points, its top-left and bottom-right corners, from
    // screen to client coordinates.
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string BandFaults(const Capture& cap)
{
    Faults f;
    const int R = cap.width, B = cap.height, top = B - kBandRows;
    // Guards the fixed offsets below. With 75 band rows the capture must be at least 85 high, so
    // that row 5 and row top - 1 both lie in the light area.
    if (R < 20 || top < 10)
        return "no client area";
    f.Near(cap.at(R / 2, 5), kLight, 2, "light area");
    f.Near(cap.at(R / 2, top - 1), kLight, 2, "light area above the band");
    // Outermost rows and columns black.
    for (int x : {0, 5, R / 2, R - 1}) {
        f.Is(cap.at(x, top), kBlack, At("top row", x, top));
        f.Is(cap.at(x, B - 1), kBlack, At("bottom row", x, B - 1));
    }
    for (int y : {top, top + 30, B - 1}) {
        f.Is(cap.at(0, y), kBlack, At("left column", 0, y));
        f.Is(cap.at(R - 1, y), kBlack, At("right column", R - 1, y));
    }
    // Second row and column: highlight; second-last: shadow, whose column
    // starts at the third row and whose row starts at the third column.
    f.Is(cap.at(R / 2, top + 1), kHighlight, "second row");
    f.Is(cap.at(1, top + 40), kHighlight, "second column");
    f.Is(cap.at(1, B - 2), kHighlight, "second column at the second-last row");
    f.Is(cap.at(R - 2, top + 2), kShadow, "second-last column at the third row");
    f.Is(cap.at(R - 2, B - 2), kShadow, "second-last column and row");
    f.Is(cap.at(2, B - 2), kShadow, "second-last row at the third column");
    f.Is(cap.at(R - 2, top + 1), kHighlight, "the shadow column starts at the third row");
    f.Holds(cap.at(1, B - 2) != kShadow, "the shadow row starts at the third column");
    // The gradient's stops, below the gloss and clear of labels and logo.
    const int y = B - 12;
    // Row B - 12 is band row 63. The outer samples sit at x = 2 and R - 3, just inside the two
    // bevel columns, and the right one is also beyond the logo, which ends at R - 10.
    f.Near(cap.at(2, y), RGB(9, 74, 116), 4, "gradient at the left");
    f.Near(cap.at(R / 2, y), RGB(32, 121, 140), 4, "gradient in the middle");
    f.Near(cap.at(R - 3, y), RGB(5, 111, 90), 4, "gradient at the right");
    // The gloss lightens the top rows of the band, most at the top.
    const COLORREF glossTop = cap.at(R / 2, top + 3), below = cap.at(R / 2, top + 30);
    f.Holds(GetGValue(glossTop) > GetGValue(below) + 40, "no gloss: " + Hex(glossTop) + " over " + Hex(below));
    return f.Text();
}

std::string LogoFaults(const Capture& cap, const RECT& logo, const LogoProbe& probe, COLORREF colour)
{
    if (probe.x < 0)
        return "no probe pixel in the logo frame; ";
    Faults f;
    // The probe is in frame coordinates, so adding the logo's corner finds its pixel only while
    // the frame is drawn unscaled.
    f.Near(cap.at(logo.left + probe.x, logo.top + probe.y), colour, 3, "logo");
    return f.Text();
}

std::string LabelFaults(HWND dialog, const Capture& cap)
{
    Faults f;
    // Anti-aliased glyphs have few pixels of the pure colour, hence the tolerance of 30 and a
    // threshold of more than 20 pixels instead of an exact match.
    f.Holds(CountNear(cap, ItemRect(dialog, kStatus), kWhite, 30) > 20, "no white text in the status line");
    f.Holds(CountNear(cap, ItemRect(dialog, kStatusCaption), kWhite, 30) > 20, "no white status caption");
    f.Holds(CountNear(cap, ItemRect(dialog, kCount), kCountBlue, 30) > 20, "no blue text in the count");
    for (int id : {kSelect, kBreakItAll, kClose}) {
        // Only enabled buttons are expected to have white captions; a disabled one must not count
        // as a fault.
        if (!ItemEnabled(dialog, id))
            continue;
        std::ostringstream what;
        what << "no caption on button " << id;
        f.Holds(CountNear(cap, ItemRect(dialog, id), kWhite, 30) > 20, what.str());
    }
    return f.Text();
}

std::string PictureFaults(HWND dialog, const Capture& cap, const LogoProbe& probe)
{
    return BandFaults(cap) + LogoFaults(cap, LogoPlace(cap), probe, probe.plain) + LabelFaults(dialog, cap);
}

Capture ErasePicture(HWND dialog)
{
    Capture out;
    RECT rc{};
    ::GetClientRect(dialog, &rc);
    out.width = rc.right;
    out.height = rc.bottom;
    win::ScopedWindowDC screen(nullptr);
    win::ScopedMemoryDC mem(screen.get());
    // Made compatible with the screen DC, not the memory DC: a new memory DC holds a monochrome
    // bitmap, and a bitmap compatible with it would lose the colours.
    win::ScopedBitmap bitmap(::CreateCompatibleBitmap(screen.get(), out.width, out.height));
    if (!mem || !bitmap || out.width <= 0 || out.height <= 0)
        return Capture{};
    {
        // This scope ends before the pixels are read because GetDIBits requires that the bitmap
        // not be selected into a device context.
        win::ScopedSelect select(mem.get(), bitmap.get());
        ::SendMessageW(dialog, WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem.get()), 0);
    }
    BITMAPINFO info = TopDownDib(out.width, out.height);
    std::vector<unsigned char> bits(static_cast<size_t>(out.width) * out.height * 4);
    // GetDIBits returns the number of rows copied, so anything but the full height gives an empty
    // capture instead of a partly filled one.
    if (::GetDIBits(screen.get(), bitmap.get(), 0, static_cast<UINT>(out.height), bits.data(), &info,
                    DIB_RGB_COLORS) != out.height)
        return Capture{};
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    // The DIB stores each pixel as four bytes in the order blue, green, red, unused, so red is
    // taken from offset 2.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = RGB(bits[4 * i + 2], bits[4 * i + 1], bits[4 * i + 0]);
    return out;
}

std::string WaitForPicture(HWND dialog, const LogoProbe& probe, std::chrono::milliseconds limit)
{
    std::string faults = "never looked";
    // The predicate assigns to faults on every look, so after a timeout the text describes the
    // last picture seen, not the first.
    PollUntil([&] { return (faults = PictureFaults(dialog, CaptureClient(dialog), probe)).empty(); }, limit);
    return faults;
}

} // namespace dlgtest

// What a painted Corvane dialog shows on the screen, for the tests that read
// it back (the compiled-in dialog and the module loaded by the stand-in
// host): the light area and the band (gradient, gloss, bevel), the logo at
// its place, the labels' and buttons' texts.
//
// Each check returns the faults it found as one text, empty when the picture
// is right, so that a test can poll for a painted dialog (a dialog caught
// before it painted shows a black band, no captions and no logo) and then
// report what is wrong. Nothing here knows the dialog object: the logo is
// compared with a frame image that the caller loads.
#pragma once

#include <string>

#include "platform/win/gdiplus_include.h"
#include "ui_driver.h"

namespace dlgtest {

inline constexpr COLORREF kLight = RGB(220, 231, 231);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kHighlight = RGB(135, 192, 185);
inline constexpr COLORREF kShadow = RGB(109, 165, 168);
inline constexpr COLORREF kCountBlue = RGB(40, 90, 170);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
// Rows of the band, pixels.
inline constexpr int kBandRows = 75;

// An opaque pixel of a logo frame that brightening changes visibly, in
// frame coordinates, with its plain and brightened colours; x < 0 when the
// frame has none.
struct LogoProbe {
    int x = -1, y = -1;
    COLORREF plain = 0, bright = 0;
};
LogoProbe FindProbe(Gdiplus::Bitmap* frame);

// The logo's place with the 103 x 56 frames: (R - 113, B - 65, R - 10, B - 9).
RECT LogoPlace(const Capture& cap);

// Every pixel of a rectangle of the capture that is near colour.
int CountNear(const Capture& cap, const RECT& r, COLORREF colour, int tolerance);
// A dialog item's rectangle in client coordinates.
RECT ItemRect(HWND dialog, int id);

// The light area, the band's bevel rows and columns, its gradient stops and
// the gloss over its top rows.
std::string BandFaults(const Capture& cap);
// The logo at logo shows the probe's pixel in colour.
std::string LogoFaults(const Capture& cap, const RECT& logo, const LogoProbe& probe, COLORREF colour);
// White status text on the band, the blue count on the light area and the
// white captions of the enabled buttons.
std::string LabelFaults(HWND dialog, const Capture& cap);
// All three, with the plain logo.
std::string PictureFaults(HWND dialog, const Capture& cap, const LogoProbe& probe);

// What the dialog paints into a memory device context of the sender's when
// asked to erase its background: the light area and the band, without the
// labels, the buttons and the logo. The same size as its client area.
Capture ErasePicture(HWND dialog);

// Polls until the dialog shows the whole painted picture with the plain
// logo; returns the faults of the last look (empty when it came).
std::string WaitForPicture(HWND dialog, const LogoProbe& probe, std::chrono::milliseconds limit = 10s);

} // namespace dlgtest

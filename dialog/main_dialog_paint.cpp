// CMainDlg's layout and painting (main_dialog.h): OnInitDialog, the band and
// the logo background it renders once per opening, OnEraseBkgnd, DrawBevel
// and DrawLogo.
//
// Everything is composed off-screen and reaches its target in one copy.
// Every device context, GDI bitmap and brush made here is owned by a scoped
// object declared before the selection that uses it, so it is deselected
// first and released exactly once; a device context received from a caller
// is never released here.
//
// Not here: the thread that calls DrawLogo (main_dialog_threads.cpp).
#include "dialog/main_dialog.h"

#include <string>

#include <boost/format.hpp>

#include "engine/div_data.h"
#include "shell/module_version.h"
#include "shell/text_table.h"

namespace {

// The client size of the dialog (R, B).
SIZE ClientSize(HWND window)
{
    RECT rc{};
    ::GetClientRect(window, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Moves a child window by rewriting the normal position of its placement
// (in the parent's client coordinates).
void PlaceChild(HWND child, const RECT& where)
{
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(WINDOWPLACEMENT); // 44
    if (!::GetWindowPlacement(child, &placement))
        return;
    placement.rcNormalPosition = where;
    ::SetWindowPlacement(child, &placement);
}

void StyleLabel(CThemedLabelCtrl& label, HWND item, HFONT font, COLORREF colour, UINT alignment)
{
    label.SubclassWindow(item);
    ::SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(TRUE, 0));
    label.SetTextColor(colour);
    label.SetAlignment(alignment);
}

// The whole band, (0, 0, R, 75): a horizontal three-stop gradient, a gloss
// over its top 25 rows and a bevel frame.
std::unique_ptr<Gdiplus::Bitmap> RenderBand(int width)
{
    auto band = std::make_unique<Gdiplus::Bitmap>(width, BandHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics g(band.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);

    const Gdiplus::Rect whole(0, 0, width, BandHeight);
    Gdiplus::LinearGradientBrush gradient(whole, Gdiplus::Color(0xFF094A74), Gdiplus::Color(0xFF056F5A),
                                          Gdiplus::LinearGradientModeHorizontal);
    gradient.SetWrapMode(Gdiplus::WrapModeTile);
    const Gdiplus::Color stops[3] = {Gdiplus::Color(0xFF094A74), Gdiplus::Color(0xFF20798C),
                                     Gdiplus::Color(0xFF056F5A)};
    const Gdiplus::REAL positions[3] = {0.0f, 0.5f, 1.0f};
    gradient.SetInterpolationColors(stops, positions, 3);
    g.FillRectangle(&gradient, whole);

    // Without smoothing the gloss ends on a hard pixel row, not half-way.
    const Gdiplus::SmoothingMode saved = g.GetSmoothingMode();
    g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    const Gdiplus::Rect top(0, 0, width, 25);
    Gdiplus::GraphicsPath path;
    path.AddRectangle(top);
    Gdiplus::LinearGradientBrush gloss(top, Gdiplus::Color(0xDC91CAC3), Gdiplus::Color(0x00FFFFFF),
                                       Gdiplus::LinearGradientModeVertical);
    gloss.SetWrapMode(Gdiplus::WrapModeTile);
    g.FillPath(&gloss, &path);
    g.SetSmoothingMode(saved);

    DrawBevel(g, 0, 0, width, BandHeight, 0xFF87C0B9, 0xFF6DA5A8);
    return band;
}

// Draws bitmap one to one at (0, 0) of a memory DC.
void DrawUnscaled(HDC dc, Gdiplus::Bitmap& bitmap, int width, int height)
{
    Gdiplus::Graphics g(dc);
    g.DrawImage(&bitmap, 0, 0, width, height);
}

// The band pixels under the logo: the band drawn onto a surface compatible
// with the window, then the w x h pixels at (x, y) read back into an opaque
// GDI+ bitmap.
std::unique_ptr<Gdiplus::Bitmap> CopyBandPixels(HWND window, Gdiplus::Bitmap& band, int bandWidth, int x, int y,
                                                int w, int h)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    win::ScopedWindowDC windowDC(window);
    if (!windowDC)
        return nullptr;
    win::ScopedMemoryDC bandDC(windowDC.get());
    win::ScopedBitmap bandSurface(::CreateCompatibleBitmap(windowDC.get(), bandWidth, BandHeight));
    win::ScopedMemoryDC pieceDC(windowDC.get());
    win::ScopedBitmap pieceSurface(::CreateCompatibleBitmap(windowDC.get(), w, h));
    if (!bandDC || !bandSurface || !pieceDC || !pieceSurface)
        return nullptr;
    {
        win::ScopedSelect selectBand(bandDC.get(), bandSurface.get());
        win::ScopedSelect selectPiece(pieceDC.get(), pieceSurface.get());
        DrawUnscaled(bandDC.get(), band, bandWidth, BandHeight);
        ::BitBlt(pieceDC.get(), 0, 0, w, h, bandDC.get(), x, y, SRCCOPY);
    }
    // Read the pixels out of the deselected surface into a bitmap of our own,
    // so that the GDI+ bitmap depends on no GDI handle.
    auto piece = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppRGB);
    Gdiplus::BitmapData data{};
    const Gdiplus::Rect all(0, 0, w, h);
    if (piece->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down, as LockBits gives it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bool copied = data.Stride == w * 4;
    if (copied)
        copied = ::GetDIBits(windowDC.get(), pieceSurface.get(), 0, static_cast<UINT>(h), data.Scan0, &info,
                             DIB_RGB_COLORS) == h;
    piece->UnlockBits(&data);
    return copied ? std::move(piece) : nullptr;
}

} // namespace

void DrawBevel(Gdiplus::Graphics& graphics, int x, int y, int w, int h, Gdiplus::ARGB highlight,
               Gdiplus::ARGB shadow)
{
    const Gdiplus::SmoothingMode saved = graphics.GetSmoothingMode();
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeNone);
    Gdiplus::Pen light(Gdiplus::Color(highlight), 1.0f);
    Gdiplus::Pen dark(Gdiplus::Color(shadow), 1.0f);
    Gdiplus::Pen black(Gdiplus::Color(0xFF000000), 1.0f);
    for (Gdiplus::Pen* pen : {&light, &dark, &black})
        pen->SetAlignment(Gdiplus::PenAlignmentCenter);

    graphics.DrawRectangle(&black, x, y, w - 1, h - 1);
    graphics.DrawLine(&light, x + 1, y + 1, x + 1, y + h - 2);
    graphics.DrawLine(&light, x + 1, y + 1, x + w - 2, y + 1);
    graphics.DrawLine(&dark, x + w - 2, y + 2, x + w - 2, y + h - 2);
    graphics.DrawLine(&dark, x + 2, y + h - 2, x + w - 2, y + h - 2);
    graphics.SetSmoothingMode(saved);
}

LRESULT CMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    Closing = false;
    CenterWindow();
    const SIZE client = ClientSize(m_hWnd);
    const int R = client.cx, B = client.cy;

    StyleLabel(CountLabel, GetDlgItem(IDC_COUNT), CountFont.get(), RGB(40, 90, 170), CThemedLabelCtrl::AlignCenter);
    StyleLabel(StatusCaptionLabel, GetDlgItem(IDC_STATUS_CAPTION), CaptionFont.get(), RGB(255, 255, 255),
               CThemedLabelCtrl::AlignNear);
    StatusCaptionLabel.SetWindowText(GetText(TextStatusCaption).c_str());
    PlaceChild(StatusCaptionLabel, RECT{11, B - 56, 185, B - 38});
    StyleLabel(StatusLabel, GetDlgItem(IDC_STATUS), StatusFont.get(), RGB(255, 255, 255),
               CThemedLabelCtrl::AlignNear);
    PlaceChild(StatusLabel, RECT{11, B - 36, 185, B - 18});

    if (CurrentDivData != nullptr)
        CurrentDivData->InProgress = false;

    int W = 0, H = 0;
    if (Gdiplus::Bitmap* frame = CurrentFrameBitmap.load()) {
        Gdiplus::RectF bounds;
        Gdiplus::Unit unit = Gdiplus::UnitPixel;
        frame->GetBounds(&bounds, &unit);
        W = static_cast<int>(bounds.Width);
        H = static_cast<int>(bounds.Height);
    }
    LogoRect = RECT{R - W - 10, B - 65, R - 10, B - 65 + H};

    BandBitmap = RenderBand(R);
    LogoBackground = CopyBandPixels(m_hWnd, *BandBitmap, R, R - W - 10, 10, W, H);

    LOGFONTW logFont{};
    if (::GetObjectW(GetFont(), sizeof(logFont), &logFont) == sizeof(logFont)) {
        logFont.lfWeight += 700;
        ButtonFont.reset(::CreateFontIndirectW(&logFont));
    }

    HBITMAP skin = nullptr;
    if (SkinImage->OwnedBitmap != nullptr)
        SkinImage->OwnedBitmap->GetHBITMAP(Gdiplus::Color(0), &skin);
    SkinBitmap.reset(skin); // deletes the handle of the previous opening

    const RECT margins{6, 6, 6, 6};
    for (auto [button, id] : {std::pair{&BreakButton, IDC_BREAK_IT_ALL}, std::pair{&SelectButton, IDC_SELECT},
                              std::pair{&CloseButton, IDC_CLOSE}}) {
        button->SubclassWindow(GetDlgItem(id));
        button->SetRootWindow(m_hWnd);
        button->SetSkin(SkinBitmap.get(), margins);
        button->SetFont(ButtonFont.get(), TRUE);
    }

    SetWindowText((boost::wformat(L"Corvane (v.%s)") % ReadModuleVersion()).str().c_str());

    if (HoverThread == nullptr)
        HoverThread = new boost::thread(HoverThreadProc, this);

    const std::size_t n = CurrentDivData != nullptr ? CurrentDivData->Selection.size() : 0;
    if (n == 0) {
        StatusLabel.SetWindowText(GetText(TextNotSelected).c_str());
        CountLabel.SetWindowText(GetText(TextNoSelection).c_str());
        BreakButton.EnableWindow(FALSE);
    } else {
        StatusLabel.SetWindowText(GetText(TextReady).c_str());
        CountLabel.SetWindowText((boost::wformat(L"%d") % n).str().c_str());
        BreakButton.EnableWindow(TRUE);
    }
    LogoDirty = false;
    return TRUE;
}

LRESULT CMainDlg::OnEraseBkgnd(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC hdc = reinterpret_cast<HDC>(wParam);
    const SIZE client = ClientSize(m_hWnd);
    const int R = client.cx, B = client.cy;

    const RECT light{0, 0, R, B - BandHeight};
    ::FillRect(hdc, &light, FillBrush.get());

    if (BandBitmap != nullptr && R > 0) {
        win::ScopedMemoryDC bandDC(hdc);
        win::ScopedBitmap surface(::CreateCompatibleBitmap(hdc, R, BandHeight));
        if (bandDC && surface) {
            win::ScopedSelect select(bandDC.get(), surface.get());
            DrawUnscaled(bandDC.get(), *BandBitmap, R, BandHeight);
            ::BitBlt(hdc, 0, B - BandHeight, R, BandHeight, bandDC.get(), 0, 0, SRCCOPY);
        }
    }
    LogoDirty = true; // the band has covered the logo
    return 1;
}

void CMainDlg::DrawLogo(const RECT& band)
{
    std::lock_guard<std::mutex> one(LogoLock);
    Gdiplus::Bitmap* frame = CurrentFrameBitmap.load();
    if (frame == nullptr || LogoBackground == nullptr || m_hWnd == nullptr)
        return;
    Gdiplus::RectF bounds;
    Gdiplus::Unit unit = Gdiplus::UnitPixel;
    frame->GetBounds(&bounds, &unit);
    const int W = static_cast<int>(bounds.Width), H = static_cast<int>(bounds.Height);
    if (W <= 0 || H <= 0)
        return;

    win::ScopedWindowDC windowDC(m_hWnd);
    if (!windowDC)
        return;

    Gdiplus::Bitmap composed(W, H, PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&composed);
        g.DrawImage(LogoBackground.get(), bounds);
        if (Hover) {
            // Brighten: c' = 1.1 c + 0.1 for red, green and blue (clamped);
            // alpha unchanged.
            Gdiplus::ColorMatrix brighten = {{{1.1f, 0, 0, 0, 0},
                                              {0, 1.1f, 0, 0, 0},
                                              {0, 0, 1.1f, 0, 0},
                                              {0, 0, 0, 1, 0},
                                              {0.1f, 0.1f, 0.1f, 0, 1}}};
            Gdiplus::ImageAttributes attributes;
            attributes.SetColorMatrix(&brighten, Gdiplus::ColorMatrixFlagsDefault, Gdiplus::ColorAdjustTypeDefault);
            g.DrawImage(frame, bounds, bounds.X, bounds.Y, bounds.Width, bounds.Height, Gdiplus::UnitPixel,
                        &attributes);
        } else {
            g.DrawImage(frame, bounds);
        }
    }

    win::ScopedMemoryDC logoDC(windowDC.get());
    win::ScopedBitmap surface(::CreateCompatibleBitmap(windowDC.get(), W, H));
    if (!logoDC || !surface)
        return;
    win::ScopedSelect select(logoDC.get(), surface.get());
    DrawUnscaled(logoDC.get(), composed, W, H);
    ::BitBlt(windowDC.get(), band.right - W - band.left - 10, band.top + 10, W, H, logoDC.get(), 0, 0, SRCCOPY);
}

// A synthetic skin strip for the button tests: five frames whose parts
// (corners, top and bottom edges, left edge, right edge, centre halves) each
// have a colour of their own, so that a pixel tells which frame and which of
// the nine parts it came from. Pixel (0, 0) of every frame is fully
// transparent. Frame 2 is fully transparent, as in the real strip.
#pragma once

#include <cstdint>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

enum class SkinPart { Corner, TopBottom, Left, Right, CentreLeft, CentreRight };

// Opaque 0xFFRRGGBB of a part of a frame.
inline std::uint32_t SkinColour(int frame, SkinPart part)
{
    const std::uint32_t parts[] = {0x303030, 0x505050, 0x707070, 0x909090, 0xB0B0B0, 0xD0D0D0};
    const std::uint32_t frameTint[] = {0x0000C0, 0x00C000, 0, 0xC0C000, 0xC000C0};
    return 0xFF000000u | (parts[static_cast<int>(part)] & 0xFFFF3F) | frameTint[frame];
}

// A top-down 32-bit DIB section of 5 * fw by fh with premultiplied alpha;
// border widths m on every side. The caller deletes it.
inline HBITMAP MakeSkin(int fw, int fh, int m)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = 5 * fw;
    bi.bmiHeader.biHeight = -fh;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP skin = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* p = static_cast<std::uint32_t*>(bits);
    for (int f = 0; f < 5; ++f)
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const bool left = x < m, right = x >= fw - m, top = y < m, bottom = y >= fh - m;
                SkinPart part;
                if ((left || right) && (top || bottom))
                    part = SkinPart::Corner;
                else if (top || bottom)
                    part = SkinPart::TopBottom;
                else if (left)
                    part = SkinPart::Left;
                else if (right)
                    part = SkinPart::Right;
                else
                    part = x < fw / 2 ? SkinPart::CentreLeft : SkinPart::CentreRight;
                std::uint32_t c = SkinColour(f, part);
                if (f == 2 || (x == 0 && y == 0))
                    c = 0; // transparent: premultiplied, so colour 0 as well
                p[y * 5 * fw + f * fw + x] = c;
            }
    return skin;
}

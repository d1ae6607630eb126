// The colour-index palette (see aci_palette.h).
#include "db/aci_palette.h"

#include <array>
#include <cmath>

namespace hostdb {
namespace {

// Computes a 256-entry colour table and answers lookups in both directions, index to colour and
// colour to nearest index. The table is built on the first lookup and then shared unchanged:
// literal colours fill both ends, and the entries between them are converted from hue, saturation
// and value. The nearest search simply scans the table.
Rgb fromHsv(double hueDegrees, double saturation, double value)
{
    const double c = value * saturation;
    const double h = std::fmod(hueDegrees, 360.0) / 60.0;
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const double m = value - c;
    auto byte = [](double v) { return static_cast<Adesk::UInt8>(std::lround(v * 255.0)); };
    return {byte(r + m), byte(g + m), byte(b + m)};
}

std::array<Rgb, 256> makePalette()
{
    std::array<Rgb, 256> p{};
    const Rgb standard[10] = {{0, 0, 0},       {255, 0, 0},     {255, 255, 0}, {0, 255, 0},
                              {0, 255, 255},   {0, 0, 255},     {255, 0, 255}, {255, 255, 255},
                              {128, 128, 128}, {192, 192, 192}};
    for (int i = 0; i < 10; ++i)
        p[i] = standard[i];
    // Each decade is one hue; its ten entries are five shades, each in full
    // and in half saturation.
    const double shades[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
    for (int i = 10; i < 250; ++i) {
        const double hue = (i / 10 - 1) * 15.0;
        const int k = i % 10;
        // Even last digits take full saturation, odd ones half, and each pair shares a shade. For
        // i = 23 the hue is (2 - 1) * 15 = 15 degrees, k = 3 gives half saturation and shades[1] =
        // 0.8.
        p[i] = fromHsv(hue, k % 2 == 0 ? 1.0 : 0.5, shades[k / 2]);
    }
    const Rgb greys[6] = {{51, 51, 51}, {80, 80, 80}, {105, 105, 105}, {130, 130, 130}, {190, 190, 190}, {255, 255, 255}};
    for (int i = 0; i < 6; ++i)
        p[250 + i] = greys[i];
    return p;
}

const std::array<Rgb, 256>& palette()
{
    static const std::array<Rgb, 256> p = makePalette();
    return p;
}

} // namespace

// Index 0 and anything above 255 give entry 7, white.
Rgb aciColor(Adesk::UInt16 index) { return palette()[index >= 1 && index <= 255 ? index : 7]; }

Adesk::UInt16 nearestAci(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue)
{
    Adesk::UInt16 best = 1;
    long bestDistance = -1;
    for (Adesk::UInt16 i = 1; i <= 255; ++i) {
        const Rgb c = palette()[i];
        const long dr = c.red - red, dg = c.green - green, db = c.blue - blue;
        const long d = dr * dr + dg * dg + db * db;
        // A negative bestDistance means nothing has been compared yet. The strict comparison keeps
        // the lower index on a tie, so pure white gives 7, not 255.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace hostdb

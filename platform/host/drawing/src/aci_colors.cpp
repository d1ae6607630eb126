// The colour index table: 1 to 9 are the named colours; 10 to 249 run
// through 24 hues in steps of 15 degrees, ten shades each (even shades full
// saturation, odd ones half, five falling brightnesses); 250 to 255 are greys.
#include "aci_colors.h"

#include <algorithm>
#include <cmath>

namespace drawing {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kNamed[10] = {kBlack,          {255, 0, 0},   {255, 255, 0}, {0, 255, 0},    {0, 255, 255},
                            {0, 0, 255},     {255, 0, 255}, kBlack,        {128, 128, 128}, {192, 192, 192}};
constexpr double kShadeValues[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
constexpr std::uint8_t kGreys[6] = {51, 91, 132, 173, 214, 255};
constexpr int kFirstHueIndex = 10;
constexpr int kFirstGreyIndex = 250;

std::uint8_t Channel(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// HSV to RGB with hue in degrees.
Rgb FromHsv(double hue, double saturation, double value)
{
    const double c = value * saturation;
    const double h = hue / 60.0;
    const double x = c * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const double m = value - c;
    return {Channel(r + m), Channel(g + m), Channel(b + m)};
}

} // namespace

Rgb AciColor(int index)
{
    if (index >= 1 && index <= 9)
        return kNamed[index];
    if (index >= kFirstHueIndex && index < kFirstGreyIndex) {
        const int hue = (index - kFirstHueIndex) / 10;
        const int shade = index % 10;
        return FromHsv(hue * 15.0, shade % 2 == 0 ? 1.0 : 0.5, kShadeValues[shade / 2]);
    }
    if (index >= kFirstGreyIndex && index <= 255)
        return {kGreys[index - kFirstGreyIndex], kGreys[index - kFirstGreyIndex], kGreys[index - kFirstGreyIndex]};
    return kBlack;
}

} // namespace drawing

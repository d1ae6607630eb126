// The RGB colour of a colour index (ACI), for pictures on a white background.
#pragma once

#include <cstdint>

namespace drawing {

struct Rgb {
    std::uint8_t r, g, b;
};

// Index 7 (white or black by background) and the by-layer and by-block
// colours give black: the picture has a white background and this host's
// layers carry no colour.
Rgb AciColor(int index);

} // namespace drawing

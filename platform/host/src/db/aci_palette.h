// The 255 colours of the colour index (ACI), for turning a true colour into
// its nearest index. The test host's own palette: the nine standard colours,
// 24 hues of five shades in full and half saturation (10..249), and six
// greys (250..255), close to what CAD programs show.
#pragma once

#include "host/adesk.h"

namespace hostdb {

struct Rgb {
    Adesk::UInt8 red, green, blue;
};

// index in 1..255.
Rgb aciColor(Adesk::UInt16 index);
// The index whose colour is nearest (squared RGB distance; ties: the lowest index).
Adesk::UInt16 nearestAci(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);

} // namespace hostdb

#pragma once

#include <array>
#include <cstdint>

#include "image/types.h"

namespace quorvel {

// The PC colour shown for each Atari colour value (hue in the high nibble, luminance in the low
// one). All entries differ and none has a top byte.
extern const std::array<TColor, 256> AtariPalette;

// The Atari colour value of a PC colour: the palette entry's index when Color is one of them (all
// 32 bits compared), otherwise derived from the top four bits of red, green and blue. Defined for
// every 32-bit value.
std::uint8_t RgbToAtari(TColor Color);

} // namespace quorvel

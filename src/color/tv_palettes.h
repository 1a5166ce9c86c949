#pragma once

#include <array>

#include "image/types.h"

namespace quorvel {

// What a PAL and an NTSC Atari show for each colour value, as the emulator the tests run draws
// them. A colour register ignores bit 0, so a register only ever shows the even entries.
extern const std::array<TColor, 256> PalPalette;
extern const std::array<TColor, 256> NtscPalette;

} // namespace quorvel

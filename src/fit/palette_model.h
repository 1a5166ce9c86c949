#pragma once

// The colours a fit chooses among: the 128 values a colour register shows, as the chosen
// palette shows them, and the PC colour the fitted picture draws each in.

#include "atari/hardware.h"
#include "color/lab.h"
#include "color/palette_choice.h"

#include <array>
#include <vector>

namespace quorvel {

// By colour value halved: as the chosen palette shows it, and a PC colour that the conversion
// turns into the value, through the colour table's own rule.
struct TPaletteModel {
  std::array<TLab, atari::ColorValues> Lab{};
  std::array<TRgbF, atari::ColorValues> Rgb{};
  std::array<TColor, atari::ColorValues> Emit{};
};
TPaletteModel MakePalette(TPaletteChoice Choice);

// The even colour value nearest to Lab, halved; Distance, when given, takes its delta-E.
int NearestValue(const TPaletteModel& Palette, const TLab& Lab, float* Distance = nullptr);

// The floor: every pixel in its nearest colour of the palette (by delta-E), with no rule of the
// machine.
std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TPaletteChoice Palette);

} // namespace quorvel

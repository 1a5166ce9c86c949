#pragma once

// The colours a fit chooses among: the 128 values a colour register shows, as the chosen
// palette shows them, and the PC colour the fitted picture draws each in.

#include "atari/hardware.h"
#include "color/lab.h"
#include "color/palette_choice.h"

#include <array>
#include <vector>

namespace quorvel {

// By colour value halved: as the chosen palette shows it, and the PC colour the fitted picture
// draws it in: of the colours the conversion turns into exactly that value, the one nearest
// to how the chosen palette shows it (the palette to draw with).
struct TPaletteModel {
  std::array<TLab, atari::ColorValues> Lab{};
  std::array<TRgbF, atari::ColorValues> Rgb{};
  std::array<TColor, atari::ColorValues> Emit{};
  // The PC colours that stand for a colour value as they are, sorted, with the value halved:
  // the chosen palette's, the program's and the palette to draw with. A part of the picture in
  // them is already what the Atari shows, which the fit keeps as it is.
  std::vector<std::pair<TColor, int>> Exact;
};
TPaletteModel MakePalette(TPaletteChoice Choice);

// The value (halved) a pixel stands for as it is, or -1 for none.
int ExactValue(const TPaletteModel& Palette, const TRgbF& Pixel);

// The even colour value nearest to Lab, halved; Distance, when given, takes its delta-E.
int NearestValue(const TPaletteModel& Palette, const TLab& Lab, float* Distance = nullptr);

// The floor: every pixel in its nearest colour of the palette (by delta-E), with no rule of the
// machine.
std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TPaletteChoice Palette);

} // namespace quorvel

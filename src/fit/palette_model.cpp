// The colours a fit chooses among, as the chosen palette shows them.

#include "fit/palette_model.h"

#include "color/atari_palette.h"
#include "color/color_table.h"

#include <cmath>
#include <limits>

namespace quorvel {

int NearestValue(const TPaletteModel& Palette, const TLab& Lab, float* Distance) {
  int Best = 0;
  float BestD = std::numeric_limits<float>::max();
  for (int V = 0; V < atari::ColorValues; ++V) {
    const float D = DeltaESquared(Lab, Palette.Lab[std::size_t(V)]);
    if (D < BestD) {
      BestD = D;
      Best = V;
    }
  }
  if (Distance != nullptr)
    *Distance = std::sqrt(BestD);
  return Best;
}

TPaletteModel MakePalette(TPaletteChoice Choice) {
  TPaletteModel Model;
  const std::array<TColor, 256>& Shown = PaletteColors(Choice);
  for (int I = 0; I < atari::ColorValues; ++I) {
    Model.Rgb[std::size_t(I)] = ToRgbF(Shown[std::size_t(2 * I)]);
    Model.Lab[std::size_t(I)] = RgbToLab(Model.Rgb[std::size_t(I)]);
  }
  std::array<bool, atari::ColorValues> Found{};
  for (int V = 0; V < 256; ++V) {
    const int Value = AtariColorOf(RgbToAtari(AtariPalette[std::size_t(V)]));
    if (!Found[std::size_t(Value / 2)]) {
      Found[std::size_t(Value / 2)] = true;
      Model.Emit[std::size_t(Value / 2)] = AtariPalette[std::size_t(V)];
    }
  }
  return Model;
}

std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TPaletteChoice Choice) {
  const TPaletteModel Palette = MakePalette(Choice);
  std::vector<TRgbF> Nearest(Pixels.size());
  for (std::size_t I = 0; I < Pixels.size(); ++I)
    Nearest[I] = Palette.Rgb[std::size_t(NearestValue(Palette, RgbToLab(Pixels[I])))];
  return Nearest;
}

} // namespace quorvel

// The colours a fit chooses among, as the chosen palette shows them.

#include "fit/palette_model.h"

#include "color/atari_palette.h"
#include "color/color_table.h"
#include "palette/drawing_palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvel {

// Scans every value for the least squared delta-E; a strict less-than keeps the lowest value among
// equal distances, and the square root is taken once, only for the distance reported.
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
  // Each value drawn as the chosen television shows it, as near as a colour the conversion
  // turns into that value can be: what the artist retouches looks like the screen.
  const TDrawingPalette Drawing = MakeDrawingPalette(Choice);
  std::copy(Drawing.begin(), Drawing.end(), Model.Emit.begin());
  // Exact gathers two colours per value, the palette's and the drawing colour, then the program's
  // own palette below, before shared colours are weighed.
  for (int I = 0; I < atari::ColorValues; ++I) {
    Model.Exact.push_back({Shown[std::size_t(2 * I)], I});
    Model.Exact.push_back({Drawing[std::size_t(I)], I});
  }
  for (const TColor Color : AtariPalette)
    Model.Exact.push_back({Color, AtariColorOf(RgbToAtari(Color)) / 2});
  // A colour two values share stands for neither.
  std::sort(Model.Exact.begin(), Model.Exact.end());
  // Identical pairs go first, so a colour listed twice for the same value still stands for it;
  // only a colour left under two different values is dropped next.
  Model.Exact.erase(std::unique(Model.Exact.begin(), Model.Exact.end()), Model.Exact.end());
  std::vector<std::pair<TColor, int>> Single;
  // Sorted by colour, a colour is single when neither neighbour has it: (c, 3), (c, 5), (d, 3)
  // keeps only (d, 3).
  for (std::size_t I = 0; I < Model.Exact.size(); ++I)
    if ((I == 0 || Model.Exact[I - 1].first != Model.Exact[I].first) &&
        (I + 1 == Model.Exact.size() || Model.Exact[I + 1].first != Model.Exact[I].first))
      Single.push_back(Model.Exact[I]);
  Model.Exact = std::move(Single);
  return Model;
}

int ExactValue(const TPaletteModel& Palette, const TRgbF& Pixel) {
  const auto Component = [](float C) { return TColor(std::clamp(std::lround(C), 0L, 255L)); };
  const TColor Color = Component(Pixel.R) | Component(Pixel.G) << 8 | Component(Pixel.B) << 16;
  // Values are never below 0, so -1 finds the first pair with this colour; colours are unique
  // after MakePalette, so at most one can match.
  const auto It = std::lower_bound(Palette.Exact.begin(), Palette.Exact.end(),
                                   std::pair<TColor, int>{Color, -1});
  return It != Palette.Exact.end() && It->first == Color ? It->second : -1;
}

std::vector<TRgbF> NearestColors(const std::vector<TRgbF>& Pixels, TPaletteChoice Choice) {
  const TPaletteModel Palette = MakePalette(Choice);
  std::vector<TRgbF> Nearest(Pixels.size());
  for (std::size_t I = 0; I < Pixels.size(); ++I)
    Nearest[I] = Palette.Rgb[std::size_t(NearestValue(Palette, RgbToLab(Pixels[I])))];
  return Nearest;
}

} // namespace quorvel

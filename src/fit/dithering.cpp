// Where the fit's dithering is chosen: one entry per way of dithering.

#include "fit/dithering.h"

#include "color/lab.h"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace quorvel::fit {

namespace {

// Each entry gives the choice, SeeksMedoids, NeedsSmooth, the row function and the judge. Of the
// three, only Diffusion needs the smoothed target, and only Ordered has a judge.
constexpr TDitherMethod Methods[] = {
    {TFitDither::None, true, false, DitherNone, nullptr},
    {TFitDither::Ordered, true, false, DitherOrdered, OrderedError},
    {TFitDither::Diffusion, false, true, DitherDiffusion, nullptr},
};
// Adding a way of dithering means adding both a table entry and its words, or this fails to
// compile.
static_assert(std::size(Methods) == DitherWords.size(), "every way of dithering has its words");

} // namespace

// A plain scan of the table; a choice with no entry throws std::invalid_argument.
const TDitherMethod& DitherMethod(TFitDither Choice) {
  for (const TDitherMethod& Method : Methods)
    if (Method.Choice == Choice)
      return Method;
  throw std::invalid_argument("no such dithering");
}

void DitherNone(const TRowWork& /*W*/, const TAssignment& /*Undithered*/, TRowPlan& /*Plan*/,
                const std::vector<TRgbF>& /*Carry*/, std::vector<TRgbF>& /*Below*/) {}

// Each pixel's palette value comes through its plan slot, Color[Pixel[P]], and the value overload
// does the costing.
float LowPassCost(const TRowWork& W, const TRowPlan& Plan, float Bound) {
  std::array<int, RowPixels> Values{};
  for (int P = 0; P < RowPixels; ++P)
    Values[std::size_t(P)] = Plan.Color[Plan.Pixel[std::size_t(P)]];
  return LowPassCost(W, Values, Bound);
}

float LowPassCost(const TRowWork& W, const std::array<int, RowPixels>& Values, float Bound) {
  // The buffers fit the tallest case: SeamLines above plus the row. The lines above are capped by
  // W.Above, as set by SeeNear, and by the size of AboveShown.
  constexpr std::size_t Most = std::size_t(SeamLines + LinesPerRow) * Pixels;
  const std::size_t Above = std::min(std::size_t(W.Above) * Pixels, W.AboveShown.size());
  const int Height = W.Above + LinesPerRow;
  std::array<TRgbF, Most> Shown, Across, Seen;
  std::copy_n(W.AboveShown.begin(), Above, Shown.begin());
  // The row's colours follow the lines above, so the low pass blends across the seam as the eye
  // does.
  for (int P = 0; P < RowPixels; ++P)
    Shown[Above + std::size_t(P)] = W.Palette.Rgb[std::size_t(Values[std::size_t(P)])];
  LowPass(Shown.data(), Pixels, Height, Across.data(), Seen.data());
  // Every term adds to the sum, so once a line ends at Bound or more the rest cannot bring the
  // cost under it.
  double Sum = 0;
  for (int Y = 0; Y < Height; ++Y) {
    for (std::size_t I = std::size_t(Y) * Pixels; I < std::size_t(Y + 1) * Pixels; ++I)
      Sum += DeltaE(W.NearLab[I], RgbToLab(Seen[I]));
    // The sum is divided by RowPixels, not by every pixel summed, so the lines above add to a
    // row's cost. Bound is checked once per line, not per pixel.
    if (float(Sum / RowPixels) >= Bound)
      break;
  }
  return float(Sum / RowPixels);
}

void SeeNear(TRowWork& W, const TRgbF* AboveTarget, const TRgbF* AboveShown, int Above) {
  // Out-of-range counts are clamped: -2 lines gives 0, and more than SeamLines gives SeamLines.
  W.Above = std::clamp(Above, 0, SeamLines);
  const std::size_t Count = std::min(std::size_t(W.Above) * Pixels, W.AboveShown.size());
  std::vector<TRgbF> Target(Count + RowPixels);
  std::copy_n(AboveTarget, Count, Target.begin());
  std::copy_n(W.Rgb.begin(), RowPixels, Target.begin() + std::ptrdiff_t(Count));
  std::copy_n(AboveShown, Count, W.AboveShown.begin());
  // The target is low-passed over the same Height as in LowPassCost, so NearLab lines up index by
  // index with Seen there.
  Target = LowPass(Target, Pixels, W.Above + LinesPerRow);
  for (std::size_t I = 0; I < Target.size(); ++I)
    W.NearLab[I] = RgbToLab(Target[I]);
}

int NearestLab(const TPaletteModel& Palette, const TRowPlan& Plan, const TLab& Lab,
               unsigned Allowed) {
  int Best = 0;
  float BestD = std::numeric_limits<float>::max();
  // Bit K of Allowed gates slot K. With a strict < a tie keeps the lower slot, and an empty mask
  // leaves slot 0.
  for (int K = 0; K < Plan.Count; ++K)
    if ((Allowed >> K) & 1u) {
      const float D = DeltaESquared(Lab, Palette.Lab[std::size_t(Plan.Color[std::size_t(K)])]);
      if (D < BestD) {
        BestD = D;
        Best = K;
      }
    }
  return Best;
}

} // namespace quorvel::fit

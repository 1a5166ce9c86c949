// Where the fit's dithering is chosen: one entry per way of dithering.

#include "fit/dithering.h"

#include "color/lab.h"

#include <limits>
#include <stdexcept>

namespace quorvel::fit {

namespace {

constexpr TDitherMethod Methods[] = {
    {TFitDither::None, true, false, DitherNone, nullptr},
    {TFitDither::Ordered, true, false, DitherOrdered, OrderedError},
    {TFitDither::Diffusion, false, true, DitherDiffusion, nullptr},
};
static_assert(std::size(Methods) == DitherWords.size(), "every way of dithering has its words");

} // namespace

const TDitherMethod& DitherMethod(TFitDither Choice) {
  for (const TDitherMethod& Method : Methods)
    if (Method.Choice == Choice)
      return Method;
  throw std::invalid_argument("no such dithering");
}

void DitherNone(const TRowWork& /*W*/, const TAssignment& /*Undithered*/, TRowPlan& /*Plan*/,
                const std::vector<TRgbF>& /*Carry*/, std::vector<TRgbF>& /*Below*/) {}

float LowPassCost(const TRowWork& W, const TRowPlan& Plan) {
  std::vector<TRgbF> Shown(RowPixels);
  for (int P = 0; P < RowPixels; ++P)
    Shown[std::size_t(P)] = W.Palette.Rgb[std::size_t(Plan.Color[Plan.Pixel[std::size_t(P)]])];
  Shown = LowPass(Shown, Pixels, LinesPerRow);
  double Sum = 0;
  for (int P = 0; P < RowPixels; ++P)
    Sum += DeltaE(W.NearLab[std::size_t(P)], RgbToLab(Shown[std::size_t(P)]));
  return float(Sum / RowPixels);
}

int NearestLab(const TPaletteModel& Palette, const TRowPlan& Plan, const TLab& Lab,
               unsigned Allowed) {
  int Best = 0;
  float BestD = std::numeric_limits<float>::max();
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
